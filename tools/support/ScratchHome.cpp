#include "support/ScratchHome.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace pl::tools
{

void useScratchHome()
{
    const auto home =
        std::filesystem::temp_directory_path() / ("pumicelight-tool-" + std::to_string(getpid()));
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    setenv("HOME", home.c_str(), 1);
}

} // namespace pl::tools
