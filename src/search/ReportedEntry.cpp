/*
 * Keeps one pointer per thread to the entry being reported; nested scopes restore the outer one on
 * ending.
 */
#include "search/ReportedEntry.h"

namespace {

thread_local const ReportedEntry *currentEntry = nullptr;

} // namespace

const ReportedEntry *ReportedEntry::current()
{
    return currentEntry;
}

ReportedEntry::Scope::Scope(const ReportedEntry &entry) : m_previous(currentEntry)
{
    currentEntry = &entry;
}

ReportedEntry::Scope::~Scope()
{
    currentEntry = m_previous;
}
