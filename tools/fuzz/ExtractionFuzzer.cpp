// Feeds the input to one plugin's command function as an archive and extracts
// everything; aborts when anything appears outside the target folder or a
// link appears inside it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "PluginFuzzing.h"

namespace fs = std::filesystem;

namespace {

// One sandbox serves the whole process: each input overwrites the archive in it, runs the plugin's
// command on that file, has the result checked and drops the target again. Archive and target are
// the only names allowed directly under the root, so an entry that climbs one level out of the
// target shows up beside them.
struct Sandbox {
    fs::path root;
    fs::path archive;
    fs::path target;
    Sandbox()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-fuzz-x-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        root = pattern;
        archive = root / ("in" VEMO_FUZZ_SUFFIX);
        target = root / "target";
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void checkNothingEscaped(const Sandbox &box)
{
    for (const auto &e : fs::directory_iterator(box.root))
        if (e.path() != box.archive && e.path() != box.target)
            abort();
    std::error_code ec;
    // A missing target sets ec and yields the end iterator, so an archive that extracted nothing
    // passes. Links to folders are reported but not entered.
    for (auto it = fs::recursive_directory_iterator(box.target, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_symlink())
            abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::capDecodedOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Sandbox box;
    FILE *f = fopen(box.archive.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    const std::string line = std::string("x ") + VEMO_FUZZ_OPTIONS + box.archive.string() + " " + box.target.string() + "/ *.* ";
    char output[1024];
    VEMO_FUZZ_PREFIX(0, line.c_str(), output, sizeof output);
    checkNothingEscaped(box);
    std::error_code ec;
    // Without this, files left by one input would still be there when the next is extracted and
    // checked.
    fs::remove_all(box.target, ec);
    return 0;
}
