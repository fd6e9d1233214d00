// The include edges that must never exist: every include line of the library,
// the platform, the toolkit, the components and the program is checked against a table of forbidden edges, and a table
// of planted lines shows that each edge is guarded by its own rule (each plant
// is caught by exactly one edge, so dropping any rule lets a plant through).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "Pelrith.h"

namespace {

namespace fs = std::filesystem;

enum class Spelling { kQuoted, kAngled };

// One include line: the file that holds it (relative to the source tree)
// and the header it names.
struct IncludeLine {
  std::string file;
  std::string header;
  Spelling spelling = Spelling::kQuoted;
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The folder of `path` right below `root` ("library/interchange/tiff/x.cpp"
// below "library/interchange/" is "tiff"); empty when the path is not there.
std::string FolderBelow(std::string_view path, std::string_view root) {
  if (!StartsWith(path, root)) return {};
  const std::string_view rest = path.substr(root.size());
  const size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
}

bool IsTestFile(std::string_view path) { return path.find("/tests/") != std::string_view::npos; }

bool NamesLibraryApi(const IncludeLine& line) {
  return line.spelling == Spelling::kQuoted && (StartsWith(line.header, "api/") || line.header == "Pelrith.h");
}

bool NamesLibraryInternals(const IncludeLine& line) {
  return line.spelling == Spelling::kQuoted &&
         (StartsWith(line.header, "core/") || StartsWith(line.header, "interchange/") ||
          StartsWith(line.header, "library/") || NamesLibraryApi(line));
}

// The tiers of the interchange, bottom up: the floor every folder may use;
// the compression coders, which file formats use for their coded data; the
// file formats (every folder not named here); the fronts (tables, dispatch,
// identification, caller-memory bitmaps), which may use all of them. A
// folder uses its own tier only within itself. The tests of a coder or a
// format may drive it through the fronts.
enum class Tier { kFloor, kCoder, kFormat, kFront };

constexpr std::array<std::string_view, 3> kInterchangeFloor = {"io", "common", "rows"};
constexpr std::array<std::string_view, 3> kInterchangeCoders = {"packbits", "one_bit_runs", "fax"};
constexpr std::array<std::string_view, 3> kInterchangeFronts = {"dispatch", "identify", "dib"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

Tier TierOf(std::string_view folder) {
  if (Contains(kInterchangeFloor, folder)) return Tier::kFloor;
  if (Contains(kInterchangeCoders, folder)) return Tier::kCoder;
  if (Contains(kInterchangeFronts, folder)) return Tier::kFront;
  return Tier::kFormat;
}

// The interchange folder a quoted include names ("interchange/tiff/x.h" ->
// "tiff"); empty for any other header.
std::string InterchangeFolderOf(const IncludeLine& line) {
  if (line.spelling != Spelling::kQuoted) return {};
  return FolderBelow(line.header, "interchange/");
}

// The platform services the library may use: the kernel's memory, files
// (locked ones too), atomic and temporary files and log, its types, and the
// packed-bitmap header checks that the library and the drawing layer share.
// The fault-injection hook is turned, and second processes run, by tests only.
constexpr std::array<std::string_view, 9> kKernelServices = {
    "plat/files.h",       "plat/locked_file.h", "plat/global_memory.h", "plat/atomic_file.h", "plat/temp_file.h",
    "plat/log_file.h",    "plat/types.h",       "plat/packed_dib.h",    "plat/kept_blocks.h"};
constexpr std::string_view kKernelTestHook = "plat/fault_injection.h";
constexpr std::string_view kChildProcessHarness = "plat/testing/child_process.h";

// System headers of windowing toolkits, X11 and scanners.
constexpr std::array<std::string_view, 10> kWindowingHeaders = {"Qt",   "QtGui/", "QtCore/", "QtWidgets/", "X11/",
                                                                "xcb/", "sane/",  "gtk/",    "gdk/",       "wayland-"};

bool NamesWindowingHeader(const IncludeLine& line) {
  if (line.spelling != Spelling::kAngled) return false;
  for (const std::string_view prefix : kWindowingHeaders) {
    if (StartsWith(line.header, prefix)) return true;
  }
  // Qt's class headers: <QImage>, <QGuiApplication>.
  return line.header.size() > 1 && line.header[0] == 'Q' && std::isupper(static_cast<unsigned char>(line.header[1]));
}

// The control framework, the scanner libraries and the controls' headers.
bool NamesControlSide(const IncludeLine& line) {
  return StartsWith(line.header, "plat/ctl/") || StartsWith(line.header, "plat/acquire/") ||
         StartsWith(line.header, "controls/") || line.header == "Mirrask.h" || line.header == "Ondavel.h";
}

// The library's and the controls' private headers (the library's public
// header is not among them).
bool NamesLibraryOrControlInternals(const IncludeLine& line) {
  return line.spelling == Spelling::kQuoted &&
         (StartsWith(line.header, "core/") || StartsWith(line.header, "interchange/") ||
          StartsWith(line.header, "library/") || StartsWith(line.header, "api/") || StartsWith(line.header, "controls/"));
}

// The program's own folders: its files include each other as "hosting/x.h".
constexpr std::array<std::string_view, 6> kProgramFolders = {"common/", "hosting/", "info_window/",
                                                              "main_window/", "preview_window/", "program/"};
// The lower layers' public headers the program may use, besides plat/, zlk/ and components/.
constexpr std::array<std::string_view, 3> kProgramInterfaces = {"Pelrith.h", "Mirrask.h", "Ondavel.h"};
// What only the program's tests may use: the platform's test harness and
// the controls' and the scanner libraries' test support.
constexpr std::array<std::string_view, 2> kTestSupportHeaders = {"acquire_host.h", "acquire_test_support.h"};

bool NamesTestHarness(const IncludeLine& line) {
  return line.spelling == Spelling::kQuoted &&
         (line.header == "plat/testing.h" || StartsWith(line.header, "plat/testing/") || line.header == kKernelTestHook ||
          Contains(kTestSupportHeaders, line.header));
}

bool IsProgramOwnOrInterface(const IncludeLine& line) {
  for (const std::string_view folder : kProgramFolders) {
    if (StartsWith(line.header, folder)) return true;
  }
  if (Contains(kProgramInterfaces, line.header) || StartsWith(line.header, "plat/") || StartsWith(line.header, "zlk/") ||
      StartsWith(line.header, "components/")) {
    return true;
  }
  // A test's own helpers sit beside it.
  return IsTestFile(line.file) && line.header.find('/') == std::string::npos;
}

struct Edge {
  const char* name;
  bool (*crosses)(const IncludeLine& line);
};

const Edge kForbiddenEdges[] = {
    {"core includes interchange or api",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "library/core/") && l.spelling == Spelling::kQuoted &&
              (StartsWith(l.header, "interchange/") || NamesLibraryApi(l));
     }},
    {"interchange includes api",
     [](const IncludeLine& l) { return StartsWith(l.file, "library/interchange/") && NamesLibraryApi(l); }},
    {"library includes a windowing toolkit, X11 or SANE",
     [](const IncludeLine& l) { return StartsWith(l.file, "library/") && NamesWindowingHeader(l); }},
    {"library includes the platform beyond its kernel services",
     [](const IncludeLine& l) {
       if (!StartsWith(l.file, "library/") || !StartsWith(l.header, "plat/")) return false;
       if (Contains(kKernelServices, l.header)) return false;
       // Tests may turn the kernel's hook and run a second process.
       return !(IsTestFile(l.file) && (l.header == kKernelTestHook || l.header == kChildProcessHarness));
     }},
    {"platform includes the library",
     [](const IncludeLine& l) { return StartsWith(l.file, "platform/") && NamesLibraryInternals(l); }},
    {"toolkit includes the library, the control framework, the scanner libraries or the controls",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "toolkit/") && l.spelling == Spelling::kQuoted &&
              (NamesLibraryInternals(l) || NamesControlSide(l));
     }},
    {"toolkit includes a windowing toolkit, X11 or SANE",
     [](const IncludeLine& l) { return StartsWith(l.file, "toolkit/") && NamesWindowingHeader(l); }},
    {"toolkit includes the program",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "toolkit/") && l.spelling == Spelling::kQuoted && StartsWith(l.header, "app/");
     }},
    {"platform includes the toolkit",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "platform/") && l.spelling == Spelling::kQuoted && StartsWith(l.header, "zlk/");
     }},
    {"components include the program",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "components/") && l.spelling == Spelling::kQuoted && StartsWith(l.header, "app/");
     }},
    {"components include the controls' or the library's internals",
     [](const IncludeLine& l) { return StartsWith(l.file, "components/") && NamesLibraryOrControlInternals(l); }},
    {"components include a windowing toolkit, X11 or SANE",
     [](const IncludeLine& l) { return StartsWith(l.file, "components/") && NamesWindowingHeader(l); }},
    {"platform or toolkit includes the components",
     [](const IncludeLine& l) {
       return (StartsWith(l.file, "platform/") || StartsWith(l.file, "toolkit/")) && l.spelling == Spelling::kQuoted &&
              StartsWith(l.header, "components/");
     }},
    {"program includes what is neither its own nor a public interface below it",
     [](const IncludeLine& l) {
       return StartsWith(l.file, "app/") && l.spelling == Spelling::kQuoted && !IsProgramOwnOrInterface(l) &&
              !NamesTestHarness(l);
     }},
    {"program includes the test harness outside its tests",
     [](const IncludeLine& l) { return StartsWith(l.file, "app/") && !IsTestFile(l.file) && NamesTestHarness(l); }},
    {"program includes a windowing toolkit, X11 or SANE",
     [](const IncludeLine& l) { return StartsWith(l.file, "app/") && NamesWindowingHeader(l); }},
    {"interchange tier includes a higher tier",
     [](const IncludeLine& l) {
       const std::string from = FolderBelow(l.file, "library/interchange/");
       const std::string to = InterchangeFolderOf(l);
       if (from.empty() || to.empty()) return false;
       // Tests may reach the fronts; nothing reaches up otherwise.
       if (TierOf(to) == Tier::kFront && IsTestFile(l.file)) return false;
       return TierOf(to) > TierOf(from);
     }},
    {"interchange folder includes a sibling of its tier",
     [](const IncludeLine& l) {
       const std::string from = FolderBelow(l.file, "library/interchange/");
       const std::string to = InterchangeFolderOf(l);
       if (from.empty() || to.empty() || from == to) return false;
       const Tier tier = TierOf(from);
       return tier != Tier::kFloor && tier != Tier::kFront && TierOf(to) == tier;
     }},
};

std::vector<std::string> EdgesCrossed(const IncludeLine& line) {
  std::vector<std::string> names;
  for (const Edge& edge : kForbiddenEdges) {
    if (edge.crosses(line)) names.emplace_back(edge.name);
  }
  return names;
}

// Every include line of the C and C++ files below `folder`.
void CollectIncludes(const fs::path& root, const fs::path& folder, std::vector<IncludeLine>& out) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".cc") continue;
    std::ifstream in(entry.path());
    const std::string file = fs::relative(entry.path(), root).generic_string();
    std::string text;
    std::smatch match;
    while (std::getline(in, text)) {
      if (!std::regex_search(text, match, kInclude)) continue;
      out.push_back({file, match[2].str(), match[1].str() == "<" ? Spelling::kAngled : Spelling::kQuoted});
    }
  }
}

struct PlantedCase {
  const char* file;
  const char* header;
  Spelling spelling;
  const char* edge;  // null: the line is allowed
};

const PlantedCase kPlanted[] = {
    {"library/core/objects/tuple.cpp", "interchange/io/byte_reader.h", Spelling::kQuoted,
     "core includes interchange or api"},
    {"library/core/limits.cpp", "Pelrith.h", Spelling::kQuoted, "core includes interchange or api"},
    {"library/interchange/tiff/tiff_reader.cpp", "api/frame/call_frame.h", Spelling::kQuoted,
     "interchange includes api"},
    {"library/interchange/io/byte_reader.cpp", "Pelrith.h", Spelling::kQuoted, "interchange includes api"},
    {"library/api/read/read_images.cpp", "QtGui/QImage", Spelling::kAngled,
     "library includes a windowing toolkit, X11 or SANE"},
    {"library/core/limits.cpp", "X11/Xlib.h", Spelling::kAngled, "library includes a windowing toolkit, X11 or SANE"},
    {"library/interchange/png/png_reader.cpp", "sane/sane.h", Spelling::kAngled,
     "library includes a windowing toolkit, X11 or SANE"},
    {"library/api/frame/call_frame.cpp", "QGuiApplication", Spelling::kAngled,
     "library includes a windowing toolkit, X11 or SANE"},
    {"library/api/frame/call_frame.cpp", "plat/forms/component.h", Spelling::kQuoted,
     "library includes the platform beyond its kernel services"},
    {"library/core/system/system.cpp", "plat/handle_table.h", Spelling::kQuoted,
     "library includes the platform beyond its kernel services"},
    {"library/interchange/bmp/bmp_reader.cpp", "plat/fault_injection.h", Spelling::kQuoted,
     "library includes the platform beyond its kernel services"},
    {"platform/kernel/files.cpp", "core/limits.h", Spelling::kQuoted, "platform includes the library"},
    {"platform/forms/tests/streams_test.cpp", "Pelrith.h", Spelling::kQuoted, "platform includes the library"},
    {"library/interchange/common/object_io.cpp", "interchange/bmp/bmp_codec.h", Spelling::kQuoted,
     "interchange tier includes a higher tier"},
    {"library/interchange/rows/bmp_rows.cpp", "interchange/packbits/packbits.h", Spelling::kQuoted,
     "interchange tier includes a higher tier"},
    {"library/interchange/packbits/packbits.cpp", "interchange/tiff/tiff_tags.h", Spelling::kQuoted,
     "interchange tier includes a higher tier"},
    {"library/interchange/gif/gif_reader.cpp", "interchange/dispatch/read_front.h", Spelling::kQuoted,
     "interchange tier includes a higher tier"},
    {"library/interchange/tiff/tiff_reader.cpp", "interchange/bmp/bmp_codec.h", Spelling::kQuoted,
     "interchange folder includes a sibling of its tier"},
    {"library/interchange/fax/fax.cpp", "interchange/one_bit_runs/one_bit_runs.h", Spelling::kQuoted,
     "interchange folder includes a sibling of its tier"},
    {"library/interchange/png/tests/png_test.cpp", "interchange/gif/gif_file.h", Spelling::kQuoted,
     "interchange folder includes a sibling of its tier"},
    // Allowed lines.
    {"library/interchange/tiff/tiff_writer.cpp", "interchange/rows/bilevel_rows.h", Spelling::kQuoted, nullptr},
    {"library/interchange/pcx/pcx_reader.cpp", "interchange/common/object_bytes.h", Spelling::kQuoted, nullptr},
    {"library/interchange/rows/bmp_rows.cpp", "interchange/io/byte_reader.h", Spelling::kQuoted, nullptr},
    {"library/interchange/dispatch/format_table.cpp", "interchange/tiff/tiff_reader.h", Spelling::kQuoted, nullptr},
    {"library/interchange/identify/image_count.cpp", "interchange/dispatch/read_dispatch.h", Spelling::kQuoted,
     nullptr},
    {"library/interchange/kol1/kol1_readers.cpp", "interchange/one_bit_runs/one_bit_run_stream.h", Spelling::kQuoted,
     nullptr},
    {"library/interchange/gif/tests/gif_file_test.cpp", "interchange/dispatch/read_front.h", Spelling::kQuoted,
     nullptr},
    {"library/interchange/gif/gif_reader.cpp", "interchange/gif/interlace_rows.h", Spelling::kQuoted, nullptr},
    {"library/interchange/bmp/bmp_reader.cpp", "core/objects/object.h", Spelling::kQuoted, nullptr},
    {"library/api/read/image_file.cpp", "interchange/tiff/tiff_source.h", Spelling::kQuoted, nullptr},
    {"library/core/streams/stream.cpp", "plat/files.h", Spelling::kQuoted, nullptr},
    {"library/api/write/tests/generate_and_write_test.cpp", "plat/fault_injection.h", Spelling::kQuoted, nullptr},
    {"library/api/page_control/tests/page_control_test.cpp", "plat/testing/child_process.h", Spelling::kQuoted,
     nullptr},
    {"library/api/page_control/page_control.cpp", "plat/testing/child_process.h", Spelling::kQuoted,
     "library includes the platform beyond its kernel services"},
    {"library/api/page_control/tests/page_control_test.cpp", "plat/testing.h", Spelling::kQuoted,
     "library includes the platform beyond its kernel services"},
    {"library/api/include/Pelrith.h", "plat/global_memory.h", Spelling::kQuoted, nullptr},
    {"library/interchange/jpeg_lib/jpeg_lib_reader.cpp", "jpeglib.h", Spelling::kAngled, nullptr},
    {"platform/kernel/files.cpp", "plat/files.h", Spelling::kQuoted, nullptr},
    {"toolkit/base/object.cpp", "Pelrith.h", Spelling::kQuoted,
     "toolkit includes the library, the control framework, the scanner libraries or the controls"},
    {"toolkit/base/object.cpp", "plat/ctl/control.h", Spelling::kQuoted,
     "toolkit includes the library, the control framework, the scanner libraries or the controls"},
    {"toolkit/base/object.cpp", "Mirrask.h", Spelling::kQuoted,
     "toolkit includes the library, the control framework, the scanner libraries or the controls"},
    {"toolkit/base/object.cpp", "X11/Xlib.h", Spelling::kAngled, "toolkit includes a windowing toolkit, X11 or SANE"},
    {"toolkit/tests/object_test.cpp", "sane/sane.h", Spelling::kAngled,
     "toolkit includes a windowing toolkit, X11 or SANE"},
    {"platform/forms/form.cpp", "zlk/object.h", Spelling::kQuoted, "platform includes the toolkit"},
    {"toolkit/base/object.cpp", "plat/forms/component.h", Spelling::kQuoted, nullptr},
    {"toolkit/base/object.cpp", "zlk/object.h", Spelling::kQuoted, nullptr},
    {"components/combo/multi_col_combo_box.cpp", "app/main_form.h", Spelling::kQuoted, "components include the program"},
    {"components/labels/dxf_label.cpp", "controls/edit/view_window.h", Spelling::kQuoted,
     "components include the controls' or the library's internals"},
    {"components/hints/app_hint.cpp", "core/limits.h", Spelling::kQuoted,
     "components include the controls' or the library's internals"},
    {"components/tests/grad_box_test.cpp", "interchange/io/byte_reader.h", Spelling::kQuoted,
     "components include the controls' or the library's internals"},
    {"components/buttons/color_button.cpp", "QtGui/QImage", Spelling::kAngled,
     "components include a windowing toolkit, X11 or SANE"},
    {"components/labels/shadow_label.cpp", "X11/Xlib.h", Spelling::kAngled,
     "components include a windowing toolkit, X11 or SANE"},
    {"components/runtime.cpp", "sane/sane.h", Spelling::kAngled, "components include a windowing toolkit, X11 or SANE"},
    {"platform/forms/form.cpp", "components/app_hint.h", Spelling::kQuoted, "platform or toolkit includes the components"},
    {"toolkit/base/object.cpp", "components/runtime.h", Spelling::kQuoted, "platform or toolkit includes the components"},
    {"toolkit/edit/browse_edit.cpp", "app/main_window/main_form.h", Spelling::kQuoted, "toolkit includes the program"},
    {"components/labels/shadow_label.cpp", "plat/forms/stdctrls.h", Spelling::kQuoted, nullptr},
    {"components/buttons/color_button.cpp", "zlk/object.h", Spelling::kQuoted, nullptr},
    {"components/hints/hint_ex.cpp", "components/app_hint.h", Spelling::kQuoted, nullptr},
    {"app/main_window/main_form.cpp", "core/limits.h", Spelling::kQuoted,
     "program includes what is neither its own nor a public interface below it"},
    {"app/hosting/vexa_image_acquire.cpp", "controls/acquire/acquire_ctrl.h", Spelling::kQuoted,
     "program includes what is neither its own nor a public interface below it"},
    {"app/main_window/main_form.cpp", "main_form.h", Spelling::kQuoted,
     "program includes what is neither its own nor a public interface below it"},
    {"app/program/start_routine.cpp", "plat/testing.h", Spelling::kQuoted,
     "program includes the test harness outside its tests"},
    {"app/main_window/settings_file.cpp", "plat/fault_injection.h", Spelling::kQuoted,
     "program includes the test harness outside its tests"},
    {"app/program/control_modules.cpp", "acquire_host.h", Spelling::kQuoted,
     "program includes the test harness outside its tests"},
    {"app/main_window/main_form.cpp", "QtGui/QImage", Spelling::kAngled, "program includes a windowing toolkit, X11 or SANE"},
    {"app/tests/scan_test.cpp", "X11/Xlib.h", Spelling::kAngled, "program includes a windowing toolkit, X11 or SANE"},
    {"app/tests/program_sane_test.cpp", "sane/sane.h", Spelling::kAngled,
     "program includes a windowing toolkit, X11 or SANE"},
    {"app/main_window/main_form.cpp", "Mirrask.h", Spelling::kQuoted, nullptr},
    {"app/main_window/main_form.cpp", "components/app_hint.h", Spelling::kQuoted, nullptr},
    {"app/program/start_routine.cpp", "zlk/runtime.h", Spelling::kQuoted, nullptr},
    {"app/hosting/vexa_image_acquire.h", "plat/forms/olectrls.h", Spelling::kQuoted, nullptr},
    {"app/tests/scan_test.cpp", "plat/fault_injection.h", Spelling::kQuoted, nullptr},
    {"app/tests/program_fixture.cpp", "acquire_host.h", Spelling::kQuoted, nullptr},
    {"app/tests/scan_test.cpp", "program_fixture.h", Spelling::kQuoted, nullptr},
};

TEST(Layering, EachForbiddenEdgeCatchesItsPlantedInclude) {
  for (const PlantedCase& plant : kPlanted) {
    SCOPED_TRACE(std::string(plant.file) + " -> " + plant.header);
    const std::vector<std::string> crossed = EdgesCrossed({plant.file, plant.header, plant.spelling});
    if (plant.edge == nullptr) {
      EXPECT_TRUE(crossed.empty()) << "caught by " << crossed.front();
    } else {
      // Exactly this edge: without its rule the plant would go through.
      EXPECT_EQ(crossed, std::vector<std::string>{plant.edge});
    }
  }
  for (const Edge& edge : kForbiddenEdges) {
    const bool planted = std::any_of(std::begin(kPlanted), std::end(kPlanted), [&](const PlantedCase& plant) {
      return plant.edge != nullptr && std::string_view(plant.edge) == edge.name;
    });
    EXPECT_TRUE(planted) << "no planted include for \"" << edge.name << "\"";
  }
}

TEST(Layering, NoIncludeOfTheTreeCrossesAForbiddenEdge) {
  const fs::path root = PELRITH_SOURCE_DIR;
  std::vector<IncludeLine> lines;
  CollectIncludes(root, "library", lines);
  CollectIncludes(root, "platform", lines);
  CollectIncludes(root, "toolkit", lines);
  CollectIncludes(root, "components", lines);
  CollectIncludes(root, "app", lines);
  // A walk that found nothing would pass for the wrong reason.
  ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const IncludeLine& l) {
    return l.file == "library/interchange/tiff/tiff_reader.cpp" && l.header == "interchange/io/chain_guard.h";
  }));
  for (const IncludeLine& line : lines) {
    for (const std::string& edge : EdgesCrossed(line)) {
      ADD_FAILURE() << line.file << " includes " << line.header << ": " << edge;
    }
  }
}

// Built against the shared library's interface alone: the public header is
// reachable, the library's internals are not.
TEST(Layering, SharedLibraryShowsThePublicHeaderOnly) {
#if __has_include("core/limits.h") || __has_include("interchange/io/byte_reader.h") || \
                                                    __has_include("api/frame/call_frame.h")
  constexpr bool kSeesInternals = true;
#else
  constexpr bool kSeesInternals = false;
#endif
  EXPECT_FALSE(kSeesInternals);
  // And the entry points resolve from the shared library: a missing file is
  // refused, not identified.
  int32_t status = 0;
  const int32_t format = CmiInquireFileFormat("/nonexistent/layering.tif", nullptr, 0, &status);
  EXPECT_NE(status, 0) << "format " << format;
}

}  // namespace
