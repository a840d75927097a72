// A FUSE file system that stops answering, for the tests of a walk that meets
// a dead mount. Its one thread hangs in the first request it takes (the
// caller makes one: it says "hung"), and from then on it reads no request, as
// a daemon that hangs; whoever asks the mount anything waits (killably: a
// request the server has not read can be given up). With
// "reads", it answers everything but reading a file, and goes on serving:
// the root holds big.txt, which opens but never gives a byte.
//
//   vemo-stuck-fs MOUNTPOINT [reads]
//
// Runs in the foreground until killed; killing it aborts the mount's
// requests, after which "fusermount3 -u -z MOUNTPOINT" removes it.
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int answersAllButReads;
static const char bigName[] = "big.txt";
static const fuse_ino_t bigInode = 2;

// The request taken is never answered, and none after it is read.
static void hang(void)
{
    printf("hung\n");
    fflush(stdout);
    for (;;)
        pause();
}

static void attributesOf(fuse_ino_t inode, struct stat *info)
{
    memset(info, 0, sizeof *info);
    info->st_ino = inode;
    if (inode == FUSE_ROOT_ID) {
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
    } else {
        info->st_mode = S_IFREG | 0644;
        info->st_nlink = 1;
        info->st_size = 1 << 20;
    }
}

static void lookup(fuse_req_t request, fuse_ino_t parent, const char *name)
{
    if (!answersAllButReads)
        hang();
    if (parent != FUSE_ROOT_ID || strcmp(name, bigName) != 0) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    entry.ino = bigInode;
    attributesOf(bigInode, &entry.attr);
    fuse_reply_entry(request, &entry);
}

static void getattr(fuse_req_t request, fuse_ino_t inode, struct fuse_file_info *file)
{
    (void)file;
    if (!answersAllButReads)
        hang();
    struct stat info;
    attributesOf(inode, &info);
    fuse_reply_attr(request, &info, 0);
}

static void opendir(fuse_req_t request, fuse_ino_t inode, struct fuse_file_info *file)
{
    (void)inode;
    if (!answersAllButReads)
        hang();
    fuse_reply_open(request, file);
}

static void readdir(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, struct fuse_file_info *file)
{
    (void)inode;
    (void)file;
    if (!answersAllButReads)
        hang();
    char buffer[512];
    size_t used = 0;
    const char *names[] = {".", "..", bigName};
    const fuse_ino_t inodes[] = {FUSE_ROOT_ID, FUSE_ROOT_ID, bigInode};
    for (off_t i = offset; i < 3; ++i) {
        struct stat info;
        attributesOf(inodes[i], &info);
        const size_t length = fuse_add_direntry(request, buffer + used, sizeof buffer - used, names[i], &info, i + 1);
        if (used + length > sizeof buffer || used + length > size)
            break;
        used += length;
    }
    fuse_reply_buf(request, buffer, used);
}

static void open_(fuse_req_t request, fuse_ino_t inode, struct fuse_file_info *file)
{
    (void)inode;
    if (!answersAllButReads)
        hang();
    fuse_reply_open(request, file);
}

static void read_(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, struct fuse_file_info *file)
{
    // Never answered, in either mode; the server goes on with the others.
    (void)request;
    (void)inode;
    (void)size;
    (void)offset;
    (void)file;
}

static void statfs_(fuse_req_t request, fuse_ino_t inode)
{
    (void)inode;
    if (!answersAllButReads)
        hang();
    struct statvfs info;
    memset(&info, 0, sizeof info);
    info.f_namemax = 255;
    fuse_reply_statfs(request, &info);
}

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: vemo-stuck-fs MOUNTPOINT [reads]\n");
        return 2;
    }
    answersAllButReads = argc > 2 && strcmp(argv[2], "reads") == 0;
    static const struct fuse_lowlevel_ops operations = {
        .lookup = lookup,
        .getattr = getattr,
        .open = open_,
        .read = read_,
        .opendir = opendir,
        .readdir = readdir,
        .statfs = statfs_,
    };
    char *fuseArgs[] = {argv[0], NULL};
    struct fuse_args args = FUSE_ARGS_INIT(1, fuseArgs);
    struct fuse_session *session = fuse_session_new(&args, &operations, sizeof operations, NULL);
    if (!session || fuse_session_mount(session, argv[1]) != 0)
        return 1;
    printf("mounted\n");
    fflush(stdout);
    const int result = fuse_session_loop(session);
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    return result;
}
