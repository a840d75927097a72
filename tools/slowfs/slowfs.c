// slowfs: a read-only FUSE pass-through that adds a delay to every lookup,
// attribute read and folder read, as a slow disk or a network file system
// would; for measuring a walk where every file-system call costs.
//
//   vemo-slowfs SOURCE MOUNTPOINT [--delay-us N] [FUSE options]
//
// The kernel is told to keep nothing (entry and attribute timeouts of 0), so
// that every lookup reaches this program. Requests are served by many
// threads at once, so that a walker that asks in parallel gains from it.
#define FUSE_USE_VERSION 35
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static int sourceFd = -1;
static long delayMicroseconds = 1000;

static void delay(void)
{
    const struct timespec wait = {delayMicroseconds / 1000000, (delayMicroseconds % 1000000) * 1000};
    nanosleep(&wait, NULL);
}

// FUSE paths start with "/": below the source folder they are relative.
static const char *relative(const char *path)
{
    return path[1] ? path + 1 : ".";
}

static void *init(struct fuse_conn_info *connection, struct fuse_config *config)
{
    (void)connection;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return NULL;
}

static int getattr(const char *path, struct stat *info, struct fuse_file_info *file)
{
    delay();
    if (file)
        return fstat((int)file->fh, info) == 0 ? 0 : -errno;
    return fstatat(sourceFd, relative(path), info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int readlink_(const char *path, char *buffer, size_t size)
{
    const ssize_t length = readlinkat(sourceFd, relative(path), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

static int opendir_(const char *path, struct fuse_file_info *file)
{
    const int fd = openat(sourceFd, relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -errno;
    }
    file->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int readdir_(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info *file,
                    enum fuse_readdir_flags flags)
{
    (void)path;
    (void)offset;
    (void)flags;
    delay();
    DIR *dir = (DIR *)(uintptr_t)file->fh;
    rewinddir(dir);
    for (struct dirent *entry = readdir(dir); entry; entry = readdir(dir)) {
        struct stat info;
        memset(&info, 0, sizeof info);
        info.st_ino = entry->d_ino;
        info.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &info, 0, 0))
            break;
    }
    return 0;
}

static int releasedir_(const char *path, struct fuse_file_info *file)
{
    (void)path;
    closedir((DIR *)(uintptr_t)file->fh);
    return 0;
}

static int open_(const char *path, struct fuse_file_info *file)
{
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = openat(sourceFd, relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int read_(const char *path, char *buffer, size_t size, off_t offset, struct fuse_file_info *file)
{
    (void)path;
    const ssize_t got = pread((int)file->fh, buffer, size, offset);
    return got < 0 ? -errno : (int)got;
}

static int release_(const char *path, struct fuse_file_info *file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static int statfs_(const char *path, struct statvfs *info)
{
    (void)path;
    return fstatvfs(sourceFd, info) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .init = init,
    .getattr = getattr,
    .readlink = readlink_,
    .opendir = opendir_,
    .readdir = readdir_,
    .releasedir = releasedir_,
    .open = open_,
    .read = read_,
    .release = release_,
    .statfs = statfs_,
};

int main(int argc, char *argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: vemo-slowfs SOURCE MOUNTPOINT [--delay-us N] [FUSE options]\n");
        return 2;
    }
    sourceFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceFd < 0) {
        perror(argv[1]);
        return 1;
    }
    // The program's name, the mount point, then FUSE's own options.
    char **fuseArgv = calloc((size_t)argc + 4, sizeof *fuseArgv);
    int fuseArgc = 0;
    fuseArgv[fuseArgc++] = argv[0];
    fuseArgv[fuseArgc++] = argv[2];
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--delay-us") == 0 && i + 1 < argc)
            delayMicroseconds = atol(argv[++i]);
        else
            fuseArgv[fuseArgc++] = argv[i];
    }
    fuseArgv[fuseArgc++] = "-o";
    fuseArgv[fuseArgc++] = "ro,default_permissions,max_threads=128";
    return fuse_main(fuseArgc, fuseArgv, &operations, NULL);
}
