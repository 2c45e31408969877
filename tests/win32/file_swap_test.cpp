/*
 * Checks on real files that a swap which fails midway leaves the folder as it was. The fixture
 * writes the old files, replace() stages new bytes and has the FileSwap put them in place, and
 * present() reads the folder back. Destroying the swap is what restores the old bytes, so the
 * comparison must follow swap.reset().
 */
#include "common/win32_handle.h"
#include "service/file_swap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace kivo::service {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A folder of old files, and new ones staged beside it.
struct FileSwapTest : testing::Test {
    FileSwapTest()
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "stage");
        for (const auto& [name, bytes] : old)
            write(folder / name, bytes);
    }
    ~FileSwapTest() override { fs::remove_all(folder); }

    // Skips the `stage` folder but takes in every regular file beside it, so a backup left behind
    // would also fail the comparison.
    std::map<std::string, std::string> present() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = contents(entry.path());
        }
        return files;
    }

    DWORD replace(const std::string& name, const std::string& bytes)
    {
        // Numbered, so that replacing one file twice stages two separate files.
        const fs::path staged = folder / "stage" / std::to_string(staging++);
        write(staged, bytes);
        return swap->Replace((folder / name).wstring(), staged.wstring());
    }

    const fs::path folder = fs::temp_directory_path() / "kivo-file-swap";
    const std::map<std::string, std::string> old{{"first.txt", "old first"}, {"held.txt", "old held"}};
    int staging = 0;
    std::optional<FileSwap> swap{std::in_place};
};

TEST_F(FileSwapTest, FailureOnAFileInUsePutsBackEveryOldByteEvenOfAFileReplacedTwice)
{
    // Sharing only reads keeps others from writing, renaming or deleting the file, yet still lets
    // present() read it while the handle is open.
    const win32::Handle held(
        CreateFileW((folder / "held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(replace("first.txt", "new first"), 0u);
    // Windows ignores case in names, so this is the same file again: what must come back is "old
    // first", not "new first".
    EXPECT_EQ(replace("First.TXT", "newer first"), 0u);
    // Has no old version, so undoing the swap must remove it.
    EXPECT_EQ(replace("added.txt", "new added"), 0u);
    EXPECT_EQ(replace("held.txt", "new held"), DWORD(ERROR_SHARING_VIOLATION));
    swap.reset();
    EXPECT_EQ(present(), old);
}

}  // namespace
}  // namespace kivo::service
