// Replays a fuzz target's committed corpus through its entry function, as a plain test: every
// input the fuzzer once found interesting keeps being read without a crash or a broken check.
#include "FuzzCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(TOLLARO_FUZZ_CORPUS))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpus, EveryInputReplays) {
    const auto files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus in " << TOLLARO_FUZZ_CORPUS;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Printed first, so a crash inside the target still names its input.
        std::fprintf(stderr, "replaying %s\n", path.filename().c_str());
        // -1 marks an input the target refuses to keep; none of those belongs in the corpus.
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << path;
    }
}

} // namespace
