/*
 * Test helpers: fresh temporary folders, whole-file reads and writes, the AddSound names of a
 * sound script, the C and C++ files below chosen source folders, and a guard that enters a working
 * folder and returns to the old one. Temporary folders sit below XDG_DATA_HOME when it is set,
 * else below /tmp.
 */
#include "tests/support/TestSupport.h"

#include "host/System.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string MakeTempFolder(const char* name)
{
    // Counts calls within one run, so MakeTempFolder("x") twice gives ".../x-1" and then
    // ".../x-2".
    static int counter = 0;
    const char* base = getenv("XDG_DATA_HOME");
    std::string folder = std::string(base ? base : "/tmp") + "/" + name + "-" + std::to_string(++counter);
    // A folder of that name left by an earlier run is removed first so the test starts empty. The
    // exit status is deliberately not checked.
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) {}
    CreateFolder(folder.c_str());
    return folder;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> SoundScriptNames(const std::string& path)
{
    std::vector<std::string> names;
    std::istringstream lines(ReadTextFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        // A line with fewer than two words leaves name empty. Only a first word of exactly
        // "AddSound" counts.
        words >> keyword >> name;
        if (keyword == "AddSound") names.push_back(name);
    }
    return names;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(VELDMARK_SOURCE_FOLDER) + "/" + relative;
}

std::vector<std::string> SourceFiles(const std::vector<std::string>& folders)
{
    namespace fs = std::filesystem;
    const fs::path root = SourcePath("");
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".hpp")
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    return files;
}

WorkingFolder::WorkingFolder(const std::string& folder) : saved(GetWorkingFolder())
{
    // A failed change is recorded without ending the test, and the destructor still goes back to
    // saved.
    EXPECT_TRUE(SetWorkingFolder(folder.c_str())) << folder;
}

WorkingFolder::~WorkingFolder()
{
    if (!saved.empty() && !SetWorkingFolder(saved.c_str())) ADD_FAILURE() << "cannot return to " << saved;
}
