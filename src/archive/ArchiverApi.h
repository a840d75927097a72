/* The calling convention every archiver plugin exports, shared by the program
 * and the plugins in archivers/. Texts are UTF-8. Each plugin exports the
 * functions below under its own prefix (Unlha, UnZip, Cab, Unarj, Tar, Unrar):
 * UnlhaOpenArchive, CabFindNext, ... and the command function named by the
 * prefix alone (Unlha, UnZip, ...). */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque archive handle; 0 is none. */
typedef uintptr_t HARC;

#pragma pack(push, 1)
/* The per-entry record, 558 bytes. Only dwOriginalSize and szFileName are read
 * by the program; the other fields are the plugin's. */
typedef struct ArchiveEntryInfo {
    uint32_t dwOriginalSize;      /* offset 0: unpacked size (low 32 bits) */
    uint32_t dwCompressedSize;    /* offset 4 */
    uint32_t dwCRC;               /* offset 8 */
    uint32_t uFlag;               /* offset 12 */
    uint32_t uOSType;             /* offset 16 */
    uint16_t wRatio;              /* offset 20 */
    uint16_t wDate;               /* offset 22: DOS date */
    uint16_t wTime;               /* offset 24: DOS time */
    char szFileName[513];         /* offset 26: NUL-terminated, UTF-8 */
    char dummy1[3];               /* offset 539 */
    char szAttribute[8];          /* offset 542 */
    char szMode[8];               /* offset 550 */
} ArchiveEntryInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ArchiveEntryInfo) == 558, "entry record is 558 bytes");
static_assert(offsetof(ArchiveEntryInfo, szFileName) == 26, "name at offset 26");
static_assert(offsetof(ArchiveEntryInfo, szAttribute) == 542, "attribute text at 542");
static_assert(offsetof(ArchiveEntryInfo, szMode) == 550, "mode text at 550");
#endif

/* Beyond the calling convention: P##ReadEntries hands the data of every entry
 * of the archive that matches pattern (as the command function matches an
 * entry name or wildcard; NULL or "" is every entry), in archive order, to a
 * callback in chunks, without writing them anywhere (outside decoders stage
 * in a private folder, as for extraction). Folders, links and devices are not
 * handed. Per entry: zero or more chunks, then one end call (data NULL) whose
 * end field says how it ended. A stop by the callback, or a bound of the whole
 * call (then that entry's end says so), ends the call: later entries get no
 * call at all.
 * Bytes of an entry whose check sum fails at its end have been handed by
 * then: its end says ARC_ENTRY_FAILED.
 * Bounds: as an extraction's (at most 16 384 times the archive's size on disk
 * in all, VEMO_ARCHIVER_MAX_BYTES at most; outside decoders' time and CPU),
 * lowered by limits where its fields are non-zero.
 * The call takes no lock of the plugin's and does not count for GetRunning:
 * it shares no state with open handles or commands, so it runs beside them,
 * from any thread, and the callback may call the plugin again. */
typedef struct ArcReadLimits {
    uint64_t maxEntryBytes;   /* per entry: past it the entry is cut (ARC_ENTRY_CUT) */
    uint64_t maxArchiveBytes; /* all entries together */
    uint64_t maxMilliseconds; /* the whole call, outside decoders included */
} ArcReadLimits;

typedef struct ArcEntryChunk {
    uint64_t index;   /* the entry's place among all entries FindFirst/FindNext give, from 0 */
    const char *name; /* UTF-8, as the entry record's szFileName gives it */
    uint64_t size;    /* the unpacked size the listing gives */
    uint64_t offset;  /* of this chunk within the entry's data */
    const char *data; /* NULL: the entry's end */
    size_t length;
    int end;          /* at the end: ARC_ENTRY_* */
} ArcEntryChunk;

/* How an entry ended. */
#define ARC_ENTRY_WHOLE 0         /* every byte was handed and checked */
#define ARC_ENTRY_FAILED 1        /* damaged, encrypted, or nothing here decodes it */
#define ARC_ENTRY_CUT 2           /* maxEntryBytes reached: the rest was not read */
#define ARC_ENTRY_SKIPPED 3       /* the callback asked for no more of it */
#define ARC_ENTRY_ARCHIVE_LIMIT 4 /* a bound of the whole call ended it, and the call */

/* What the callback answers, for a chunk and for an end. */
#define ARC_READ_CONTINUE 0
#define ARC_READ_SKIP_ENTRY 1 /* no more chunks of this entry; its end still comes */
#define ARC_READ_STOP 2       /* nothing more at all */
typedef int (*ArcReadCallback)(void *context, const ArcEntryChunk *chunk);

/* The call's result: 0 and 1 to 6 as the command function's (0 every matching
 * entry handed whole, cut or skipped; 1 bad arguments; 2 the archive does not
 * open; 3 no entry matches; 4 some entry failed; 5 a bound of the call ended
 * it; 6 out of memory), and 7 when the callback stopped it. */
#define ARC_READ_STOPPED 7

/* P##ReadEntriesListed reads as P##ReadEntries does and, before any data,
 * hands listed each entry that OpenArchive, FindFirst "*.*" and FindNext
 * would give, in that order, with what the handle's calls would say of it;
 * only when that listing was read whole (no bound or deadline cut it), else
 * listed is never called. For a caller that lists and reads an archive in
 * one pass. */
typedef struct ArcListedEntry {
    uint64_t index;               /* as ArcEntryChunk's */
    const ArchiveEntryInfo *info; /* as FindFirst/FindNext fill it */
    uint64_t originalSize;        /* as GetOriginalSizeEx */
    int64_t createTime;           /* as GetCreateTimeEx; 0 where it gives none */
    int64_t writeTime;
    int64_t accessTime;
    int attribute; /* as GetAttribute */
} ArcListedEntry;
typedef void (*ArcListCallback)(void *context, const ArcListedEntry *entry);

/* Declares one plugin's exports for prefix P. */
#define VEMO_ARCHIVER_DECLARE(P)                                                          \
    int P##GetRunning(void);                                                              \
    HARC P##OpenArchive(uintptr_t hwnd, const char *path, uint32_t mode);                 \
    int P##FindFirst(HARC harc, const char *wildcard, ArchiveEntryInfo *info);            \
    int P##FindNext(HARC harc, ArchiveEntryInfo *info);                                   \
    int32_t P##GetCreateTime(HARC harc);                                                  \
    int32_t P##GetWriteTime(HARC harc);                                                   \
    int32_t P##GetAccessTime(HARC harc);                                                  \
    int P##GetAttribute(HARC harc);                                                       \
    int P##CloseArchive(HARC harc);                                                       \
    int P(uintptr_t hwnd, const char *cmdLine, char *output, uint32_t outputSize);        \
    int P##GetOriginalSizeEx(HARC harc, uint64_t *size);                                  \
    int P##GetCreateTimeEx(HARC harc, int64_t *time);                                     \
    int P##GetWriteTimeEx(HARC harc, int64_t *time);                                      \
    int P##GetAccessTimeEx(HARC harc, int64_t *time);                                     \
    int P##ReadEntries(const char *archivePath, const char *pattern, const ArcReadLimits *limits,  \
                       ArcReadCallback callback, void *context);                  \
    int P##ReadEntriesListed(const char *archivePath, const char *pattern, const ArcReadLimits *limits, \
                             ArcListCallback listed, ArcReadCallback callback, void *context);

/* What our plugins' command function gives back; 0 is success. */
enum {
    ARC_COMMAND_OK = 0,
    ARC_BAD_COMMAND_LINE = 1,
    ARC_CANNOT_OPEN_ARCHIVE = 2,
    ARC_NO_MATCHING_ENTRY = 3,
    ARC_WRITE_FAILED = 4,
    ARC_BYTE_LIMIT_EXCEEDED = 5, /* what it wrote is removed again */
    ARC_OUT_OF_MEMORY = 6
};

/* Function pointer types, for the program's dlsym look-ups. */
typedef int (*ArcGetRunningFn)(void);
typedef HARC (*ArcOpenArchiveFn)(uintptr_t, const char *, uint32_t);
typedef int (*ArcFindFirstFn)(HARC, const char *, ArchiveEntryInfo *);
typedef int (*ArcFindNextFn)(HARC, ArchiveEntryInfo *);
typedef int32_t (*ArcGetTimeFn)(HARC);
typedef int (*ArcGetAttributeFn)(HARC);
typedef int (*ArcCloseArchiveFn)(HARC);
typedef int (*ArcCommandFn)(uintptr_t, const char *, char *, uint32_t);
typedef int (*ArcGetSizeExFn)(HARC, uint64_t *);
typedef int (*ArcGetTimeExFn)(HARC, int64_t *);
typedef int (*ArcReadEntriesFn)(const char *, const char *, const ArcReadLimits *, ArcReadCallback, void *);
typedef int (*ArcReadEntriesListedFn)(const char *, const char *, const ArcReadLimits *, ArcListCallback,
                                      ArcReadCallback, void *);

#ifdef __cplusplus
}
#endif
