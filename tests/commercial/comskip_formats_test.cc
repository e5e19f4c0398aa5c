// Every list that Comskip writes, from short recordings that FFmpeg makes at
// 25, 29.97 and 59.94 frames per second: how each format's times stand to
// the run's own .edl, and that --edl of each marks exactly the records its
// times cover. One record a frame in the index, as a recorder writes it.
// Without comskip or ffmpeg a test is skipped naming the Debian package,
// except under CI=true, where it fails.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/synthetic_recording.h"
#include "tests/support/client_program.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

const std::string k_program = COMMERCIAL_PATH;

__extension__ typedef __int128 i128;

constexpr std::uint64_t k_t0 = 1700000000 * k_second;
constexpr std::int64_t k_ns = 1000000000;

struct rate_case {
  const char* ffmpeg_rate;  // as ffmpeg's lavfi sources take it
  std::int64_t numerator;
  std::int64_t denominator;
};

const rate_case k_rates[] = {
    {"25", 25, 1}, {"30000/1001", 30000, 1001}, {"60000/1001", 60000, 1001}};

// x / d rounded down or up, d above 0.
std::int64_t divided(i128 x, i128 d, bool up) {
  i128 q = x / d;
  const i128 r = x % d;
  if (r != 0 && (r > 0) == up) q += up ? 1 : -1;
  return static_cast<std::int64_t>(q);
}

// Frames f / rate in nanoseconds, rounded down or up.
std::int64_t frame_ns(std::int64_t f, const rate_case& r, bool up) {
  return divided(static_cast<i128>(f) * r.denominator * k_ns, r.numerator, up);
}

// Every output Comskip has, and segments as short as the recording's.
constexpr char k_every_output_ini[] =
    "output_edl=1\nedl_skip_field=3\nglobal_threshold=0.95\nmin_show_segment_length=20\n"
    "output_txt=1\noutput_videoredo3=1\noutput_btv=1\noutput_ffmeta=1\noutput_vdr=1\n"
    "output_edlp=1\noutput_edlx=1\n";
// VideoReDo's version 2 shares the .VPrj name with version 3: a run of its own.
constexpr char k_videoredo2_ini[] =
    "output_edl=0\nglobal_threshold=0.95\nmin_show_segment_length=20\noutput_videoredo=1\n";

// A break in nanoseconds after record 1, both ends included.
struct span {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// What Comskip wrote for one recording.
struct comskip_lists {
  temp_dir dir;
  std::string every;   // the folder of the run with every output
  std::string second;  // the folder of the VideoReDo 2 run
  std::int64_t frames = 0;
};

bool run_comskip(const std::string& ffmpeg, const std::string& comskip, const rate_case& rate,
                 comskip_lists& lists) {
  const std::string recording = lists.dir.file("rec.ts");
  // 30 s of show and 6-second ads: a few seconds to make.
  if (!make_synthetic_recording(ffmpeg, recording, 30, 6, rate.ffmpeg_rate)) return false;
  lists.every = lists.dir.file("every");
  lists.second = lists.dir.file("second");
  for (const auto& [folder, ini, extra] : {std::tuple{lists.every, k_every_output_ini, "--scf"},
                                           std::tuple{lists.second, k_videoredo2_ini, "--quiet"}}) {
    const run_result found = run_comskip_in(comskip, folder, ini, recording, {extra});
    // Status 1 means that nothing was found, which is a failure here.
    EXPECT_EQ(found.status, 0) << found.out << found.err;
    if (found.status != 0) return false;
  }
  std::istringstream header(read_file(lists.every + "/rec.txt"));
  std::string word;
  for (int i = 0; i < 3; ++i) header >> word;
  header >> lists.frames;
  return lists.frames > 0;
}

// The numbers of a text in order, whatever stands between them.
std::vector<std::int64_t> numbers_in(const std::string& text) {
  std::vector<std::int64_t> numbers;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    numbers.push_back(std::stoll(text.substr(i, end - i)));
    i = end;
  }
  return numbers;
}

// The .edl's lines, centiseconds exactly.
std::vector<span> edl_spans(const std::string& text) {
  std::vector<span> spans;
  std::istringstream lines(text);
  for (std::string start, end, action; lines >> start >> end >> action;) {
    const std::vector<std::int64_t> a = numbers_in(start);
    const std::vector<std::int64_t> b = numbers_in(end);
    spans.push_back({a[0] * k_ns + a[1] * 10000000, b[0] * k_ns + b[1] * 10000000});
  }
  return spans;
}

// The .txt's entries, frame f at (f - 1) / rate, the closing entry at the
// last frame left out. The header's 2500, 2997 and 5994 are the rates of
// the recording.
std::vector<span> frame_list_spans(const std::string& text, const rate_case& rate,
                                   std::int64_t frames) {
  const std::vector<std::int64_t> n = numbers_in(text);
  std::vector<span> spans;
  for (std::size_t i = 2; i + 1 < n.size(); i += 2) {
    if (i + 2 == n.size() && n[i + 1] == frames && n[i + 1] - n[i] <= 1) break;
    spans.push_back({frame_ns(n[i] - 1, rate, true), frame_ns(n[i + 1] - 1, rate, false)});
  }
  return spans;
}

// VideoReDo's cuts, in units of 100 ns (version 3 elements or version 2
// "<Cut>START:END" lines); scene markers are no breaks.
std::vector<span> videoredo_spans(const std::string& text) {
  std::vector<span> spans;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("<Cut>", 0) != 0) continue;
    const std::vector<std::int64_t> n = numbers_in(line);
    if (n.size() >= 2) spans.push_back({n[0] * 100, n[1] * 100});
  }
  return spans;
}

// FFmpeg metadata chapters titled Commercial..., at TIMEBASE=1/100.
std::vector<span> ffmeta_spans(const std::string& text) {
  std::vector<span> spans;
  std::istringstream lines(text);
  span chapter;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("START=", 0) == 0) chapter.first = std::stoll(line.substr(6)) * 10000000;
    if (line.rfind("END=", 0) == 0) chapter.last = std::stoll(line.substr(4)) * 10000000;
    if (line.rfind("title=Commercial", 0) == 0) spans.push_back(chapter);
    if (line.rfind("TIMEBASE=", 0) == 0) {
      EXPECT_EQ(line, "TIMEBASE=1/100");
    }
  }
  return spans;
}

// VDR marks, H:MM:SS.FF start / end, FF frames past the second.
std::vector<span> vdr_spans(const std::string& text, const rate_case& rate) {
  std::vector<span> spans;
  std::istringstream lines(text);
  for (std::string start, s_word, end, e_word; lines >> start >> s_word >> end >> e_word;) {
    EXPECT_EQ(s_word, "start");
    EXPECT_EQ(e_word, "end");
    const std::vector<std::int64_t> a = numbers_in(start);
    const std::vector<std::int64_t> b = numbers_in(end);
    spans.push_back({((a[0] * 60 + a[1]) * 60 + a[2]) * k_ns + frame_ns(a[3], rate, true),
                     ((b[0] * 60 + b[1]) * 60 + b[2]) * k_ns + frame_ns(b[3], rate, false)});
  }
  return spans;
}

// mkvmerge's simple chapters, HH:MM:SS.mmm as mkvmerge reads them, a
// "Commercial starts" and a "Commercial ends" a break.
std::vector<span> chapter_spans(const std::string& text) {
  std::vector<span> spans;
  std::istringstream lines(text);
  std::vector<std::int64_t> times;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("NAME=") != std::string::npos) continue;
    const std::vector<std::int64_t> n = numbers_in(line.substr(line.find('=') + 1));
    times.push_back(((n[0] * 60 + n[1]) * 60 + n[2]) * k_ns + n[3] * 1000000);
  }
  for (std::size_t i = 0; i + 1 < times.size(); i += 2) spans.push_back({times[i], times[i + 1]});
  return spans;
}

// Record k, of a frame each, at the frame's time rounded down.
std::vector<std::int64_t> frame_offsets(const rate_case& rate, std::int64_t frames) {
  std::vector<std::int64_t> offsets;
  for (std::int64_t k = 0; k < frames; ++k) offsets.push_back(frame_ns(k, rate, false));
  return offsets;
}

std::string index_of(const std::vector<std::int64_t>& offsets, const std::vector<span>& breaks) {
  std::string bytes = make_record(0, 5, 0x77);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    bool marked = false;
    for (const span& b : breaks) marked = marked || (offsets[i] >= b.first && offsets[i] <= b.last);
    bytes += make_record(marked ? 1 : 0, k_t0 + static_cast<std::uint64_t>(offsets[i]),
                         static_cast<std::uint8_t>(i));
  }
  return bytes;
}

// --edl of the list on an index without marks marks the records of breaks.
void expect_marks(const std::string& list, const std::vector<std::string>& options,
                  const std::vector<std::int64_t>& offsets, const std::vector<span>& breaks,
                  const temp_dir& dir) {
  SCOPED_TRACE(list);
  ASSERT_FALSE(breaks.empty()) << read_file(list);
  const std::string index = dir.file("rec.idx");
  write_file(index, index_of(offsets, {}));
  std::vector<std::string> args = {index, "--edl", list};
  args.insert(args.end(), options.begin(), options.end());
  const run_result marked = run_program(k_program, args);
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_TRUE(read_file(index) == index_of(offsets, breaks)) << read_file(list);
}

// How far a format's edges stand from the .edl's, in nanoseconds: each
// edge within [low, high] of the .edl's.
void expect_near(const std::vector<span>& spans, const std::vector<span>& edl, std::int64_t low,
                 std::int64_t high, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(spans.size(), edl.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (const auto& [ours, theirs] :
         {std::pair{spans[i].first, edl[i].first}, std::pair{spans[i].last, edl[i].last}}) {
      EXPECT_GE(ours - theirs, low);
      EXPECT_LE(ours - theirs, high);
    }
  }
}

// Each test runs Comskip on a recording at the parameter's rate.
class ComskipFormats : public testing::TestWithParam<rate_case> {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM(ffmpeg, "ffmpeg", "ffmpeg");
    REQUIRE_PROGRAM(comskip, "comskip", "comskip");
    ASSERT_TRUE(run_comskip(ffmpeg, comskip, rate, lists));
    every = lists.every + "/rec.";
  }
  const rate_case& rate = GetParam();
  comskip_lists lists;
  std::string every;  // the run with every output's files, but for the ending
};

// The lists of one run against its .edl, as Comskip wrote them: the .txt
// to the .edl's hundredths, the FFmpeg chapters the same hundredths cut
// rather than rounded, the .edlp the same lines, VideoReDo's cuts three
// frames earlier, VDR's marks up to two frames earlier (FF is cut from a
// time rounded to hundredths), the simple chapters within the second
// (their field of milliseconds holds the frame within the second); the
// BeyondTV output writes no file. Then --edl of the .edl, the .edlp and
// the .txt (at its header's rate) marks exactly the records their times
// cover.
TEST_P(ComskipFormats, ListsOfOneRunAgreeAndMarkTheRecordsTheirTimesCover) {
  const std::vector<span> edl = edl_spans(read_file(every + "edl"));
  ASSERT_EQ(edl.size(), 1u) << read_file(every + "edl");
  EXPECT_GE(edl[0].first, 29 * k_ns);
  EXPECT_LE(edl[0].last, 60 * k_ns);
  const std::int64_t frame = frame_ns(1, rate, false);
  const std::int64_t half_hundredth = 5000000;
  EXPECT_EQ(read_file(every + "edlp"), read_file(every + "edl"));
  expect_near(frame_list_spans(read_file(every + "txt"), rate, lists.frames), edl, -half_hundredth,
              half_hundredth, "txt");
  expect_near(ffmeta_spans(read_file(every + "ffmeta")), edl, -2 * half_hundredth, 0, "ffmeta");
  for (const std::string& vprj : {every + "VPrj", lists.second + "/rec.VPrj"}) {
    expect_near(videoredo_spans(read_file(vprj)), edl, -3 * frame - half_hundredth,
                -3 * frame + half_hundredth, vprj);
  }
  EXPECT_NE(read_file(every + "VPrj").find("<VideoReDoProject Version=\"3\">"), std::string::npos);
  EXPECT_EQ(read_file(lists.second + "/rec.VPrj").rfind("<Version>2\n", 0), 0u);
  expect_near(vdr_spans(read_file(every + "vdr"), rate), edl, -2 * frame - 1, 0, "vdr");
  expect_near(chapter_spans(read_file(every + "scf")), edl, -k_ns, k_ns, "scf");
  EXPECT_NE(read_file(every + "edlx").find("<regionlist units=\"bytes\""), std::string::npos);
  struct stat st;
  EXPECT_NE(stat((every + "chapters.xml").c_str(), &st), 0);

  const std::vector<std::int64_t> offsets = frame_offsets(rate, lists.frames);
  expect_marks(every + "edl", {}, offsets, edl, lists.dir);
  expect_marks(every + "edlp", {}, offsets, edl, lists.dir);
  expect_marks(every + "txt", {}, offsets,
               frame_list_spans(read_file(every + "txt"), rate, lists.frames), lists.dir);
}

// The other formats Comskip writes: VideoReDo 2 and 3, FFmpeg metadata,
// VDR marks at --fps, simple chapters, each at its own rule.
TEST_P(ComskipFormats, OtherFormatsMarkTheRecordsTheirTimesCover) {
  const std::vector<std::int64_t> offsets = frame_offsets(rate, lists.frames);
  const std::string fps = std::string("--fps=") + rate.ffmpeg_rate;
  expect_marks(every + "VPrj", {}, offsets, videoredo_spans(read_file(every + "VPrj")), lists.dir);
  expect_marks(lists.second + "/rec.VPrj", {}, offsets,
               videoredo_spans(read_file(lists.second + "/rec.VPrj")), lists.dir);
  expect_marks(every + "ffmeta", {}, offsets, ffmeta_spans(read_file(every + "ffmeta")), lists.dir);
  expect_marks(every + "vdr", {fps}, offsets, vdr_spans(read_file(every + "vdr"), rate), lists.dir);
  expect_marks(every + "scf", {}, offsets, chapter_spans(read_file(every + "scf")), lists.dir);
}

void PrintTo(const rate_case& rate, std::ostream* out) { *out << rate.ffmpeg_rate; }

std::string rate_name(const testing::TestParamInfo<rate_case>& info) {
  return "At" + std::to_string(info.param.numerator) + "Over" +
         std::to_string(info.param.denominator);
}

INSTANTIATE_TEST_SUITE_P(Rates, ComskipFormats, testing::ValuesIn(k_rates), rate_name);

}  // namespace
