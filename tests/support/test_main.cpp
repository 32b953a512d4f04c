#include "test_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, wl::testing::TestEntry>& registry()
{
    static std::map<std::string, wl::testing::TestEntry> tests;
    return tests;
}

std::multimap<std::string, void (*)()>& hooks()
{
    static std::multimap<std::string, void (*)()> before;
    return before;
}

std::string baseName(const char* path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void listTests(std::FILE* out)
{
    for (const auto& [name, entry] : registry())
        std::fprintf(out, "%s\n", name.c_str());
}

} // namespace

wl::testing::TestRegistration::TestRegistration(const char* sourceFile, TestEntry entry)
{
    const std::string name = baseName(sourceFile);
    if (!registry().emplace(name, entry).second) {
        // Two files of one name in one program: the second would never run.
        std::fprintf(stderr, "test %s is registered twice\n", name.c_str());
        std::abort();
    }
}

wl::testing::BeforeTest::BeforeTest(const char* sourceFile, void (*hook)())
{
    hooks().emplace(baseName(sourceFile), hook);
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        listTests(stdout);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test arguments...] (--list names the tests)\n", argv[0]);
        return 2;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "no test %s in %s; it has:\n", argv[1], argv[0]);
        listTests(stderr);
        return 2;
    }
    // The test sees the command line it had as a program of its own: its
    // name in place of the program's (which also makes it the application
    // name, so tests running side by side keep their own settings and
    // folders), then its own arguments.
    const std::string dir = [&] {
        const std::string program(argv[0]);
        const auto slash = program.find_last_of('/');
        return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    }();
    std::string self = dir + found->first;
    std::vector<char*> args;
    args.push_back(self.data());
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    const auto [first, last] = hooks().equal_range(found->first);
    for (auto hook = first; hook != last; ++hook)
        hook->second();
    return found->second(int(args.size()) - 1, args.data());
}
