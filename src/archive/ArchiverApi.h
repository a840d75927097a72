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
    int P##GetAccessTimeEx(HARC harc, int64_t *time);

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

#ifdef __cplusplus
}
#endif
