// The main of a test program that serves several tests
// (pelrith_add_test ... PROGRAM): each test runs the program with
// --test_sources=<file>,<file>... and so runs the test cases defined in those
// source files only, as a program of its own would. A --gtest_filter given
// on the command line selects among all of the program's cases instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSourcesFlag = "--test_sources=";

std::vector<std::string> SplitAtCommas(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (comma != 0) items.emplace_back(list.substr(0, comma));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return items;
}

// True when `file` (a path as __FILE__ gave it) is `source` or ends in
// "/" followed by it.
bool IsSource(std::string_view file, std::string_view source) {
  if (file.size() < source.size() || file.substr(file.size() - source.size()) != source) return false;
  return file.size() == source.size() || file[file.size() - source.size() - 1] == '/';
}

// The filter that selects every case defined in one of `sources`; empty
// when there is none.
std::string FilterOfSources(const std::vector<std::string>& sources) {
  std::string filter;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      for (const std::string& source : sources) {
        if (IsSource(info.file(), source)) {
          if (!filter.empty()) filter += ':';
          filter += std::string(suite.name()) + '.' + info.name();
          break;
        }
      }
    }
  }
  return filter;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kSourcesFlag.size()) != kSourcesFlag) {
      std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
      return 2;
    }
    for (std::string& source : SplitAtCommas(arg.substr(kSourcesFlag.size()))) sources.push_back(std::move(source));
  }
  if (!sources.empty() && GTEST_FLAG_GET(filter) == "*") {
    const std::string filter = FilterOfSources(sources);
    if (filter.empty()) {
      std::fprintf(stderr, "%s: no test case is defined in %s\n", argv[0], argv[argc - 1]);
      return 2;
    }
    GTEST_FLAG_SET(filter, filter);
  }
  return RUN_ALL_TESTS();
}
