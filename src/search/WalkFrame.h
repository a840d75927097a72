#pragma once

// The walk's frame of one folder, shared by the walker and its archive listing.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "search/ArchiveTextAhead.h"
#include "search/FolderNode.h"
#include "search/ReadAhead.h"
#include "search/WalkedFolder.h"
#include "search/SearchCriteria.h"

// A folder of the walk with work left, from its SearchPath to its last
// archive. A folder whose last subfolder is being walked and that lists no
// archives has nothing left but a test of Cancel: it gives up its frame and
// the subfolder's frame counts it, so that a deep chain keeps one frame.
struct WalkFrame {
    FolderNode::Ptr folderNode; // the folder read
    // Text events only: the engine's folder text, which handlers may assign
    // to, the text of the folder read, and that folder's bytes.
    QString P;
    QString readPath;
    QByteArray rawP;
    WalkedFolder folder;
    std::vector<std::shared_ptr<ReadAhead::Node>> children;
    const SearchCriteria *judgedBy = nullptr;
    const QString *decidedFor = nullptr;
    size_t level = 0;
    size_t nextSubfolder = 0;
    size_t nextFile = 0;
    // Archives among the files whose texts are being read ahead, by file;
    // files before queuedUpTo have been looked at.
    std::vector<std::shared_ptr<ArchiveTextAhead::Job>> archiveTexts;
    size_t queuedUpTo = 0;
};
