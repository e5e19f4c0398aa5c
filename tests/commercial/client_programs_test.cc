// commercial with the real programs on the other side of its lists: FFmpeg
// reads back the chapters of --list=ffmetadata, mkvmerge those of
// --list=chapters, and Comskip, run on a
// recording that FFmpeg makes, writes the break lists that --edl applies,
// with the ini file of the README's recipe.
// Without a program its test is skipped naming the Debian package, except
// under CI=true, where a missing program fails.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commercial/testing/index_testing.h"
#include "tests/commercial/synthetic_recording.h"
#include "tests/support/client_program.h"
#include "tests/support/run_program.h"

using namespace commercial;

namespace {

const std::string k_program = COMMERCIAL_PATH;

constexpr std::uint64_t k_t0 = 1700000000 * k_second;

// Record 0, then one record for each offset, flag 0x01 where marked.
std::string index_of(const std::vector<std::int64_t>& offsets, const std::vector<bool>& marked) {
  std::string bytes = make_record(0, 5, 0x77);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    bytes += make_record(marked[i] ? 1 : 0, k_t0 + static_cast<std::uint64_t>(offsets[i]),
                         static_cast<std::uint8_t>(i));
  }
  return bytes;
}

// The chapters of --list=ffmetadata of the index, as ffprobe reads them
// back (CSV, one line a chapter); ffprobe must accept them silently.
std::string chapters_as_ffprobe_reads_them(const std::string& ffprobe, const std::string& index) {
  temp_dir dir;
  write_file(dir.file("rec.idx"), index);
  const run_result listed = run_program(k_program, {"--list=ffmetadata", dir.file("rec.idx")});
  EXPECT_EQ(listed.status, 0);
  write_file(dir.file("chapters.txt"), listed.out);
  const run_result probe =
      run_program(ffprobe, {"-v", "error", "-f", "ffmetadata", "-i", dir.file("chapters.txt"),
                            "-show_chapters", "-of", "csv=p=0"});
  EXPECT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.err, "");
  return probe.out;
}

TEST(ClientPrograms, FfmpegReadsTheChaptersOfTheListing) {
  REQUIRE_PROGRAM(ffprobe, "ffprobe", "ffmpeg");
  // Records 0.1 s apart over 100 s, marked from 10 to 25.5 s and 60 to
  // 61.3 s, and the last record alone.
  std::vector<std::int64_t> offsets;
  std::vector<bool> marked;
  for (std::int64_t i = 0; i <= 1000; ++i) {
    offsets.push_back(i * 100000000);
    marked.push_back((i >= 100 && i <= 255) || (i >= 600 && i <= 613) || i == 1000);
  }
  EXPECT_EQ(chapters_as_ffprobe_reads_them(ffprobe, index_of(offsets, marked)),
            "0,1/1000000000,0,0.000000,10000000000,10.000000,Show\n"
            "1,1/1000000000,10000000000,10.000000,25500000000,25.500000,Commercial\n"
            "2,1/1000000000,25500000000,25.500000,60000000000,60.000000,Show\n"
            "3,1/1000000000,60000000000,60.000000,61300000000,61.300000,Commercial\n"
            "4,1/1000000000,61300000000,61.300000,100000000000,100.000000,Show\n"
            "5,1/1000000000,100000000000,100.000000,100000000000,100.000000,Commercial\n");
}

// Times that go back within a marked stretch: every chapter that the
// listing writes, one for each rising piece, is one FFmpeg accepts.
TEST(ClientPrograms, FfmpegReadsTheChaptersOfAnIndexWhoseTimesGoBack) {
  REQUIRE_PROGRAM(ffprobe, "ffprobe", "ffmpeg");
  const std::int64_t s = 1000000000;
  EXPECT_EQ(chapters_as_ffprobe_reads_them(
                ffprobe, index_of({0, 10 * s, 5 * s, 20 * s, 30 * s, 25 * s, 26 * s, 40 * s},
                                  {false, true, true, false, true, true, true, false})),
            "0,1/1000000000,0,0.000000,10000000000,10.000000,Show\n"
            "1,1/1000000000,10000000000,10.000000,10000000000,10.000000,Commercial\n"
            "2,1/1000000000,5000000000,5.000000,5000000000,5.000000,Commercial\n"
            "3,1/1000000000,10000000000,10.000000,30000000000,30.000000,Show\n"
            "4,1/1000000000,30000000000,30.000000,30000000000,30.000000,Commercial\n"
            "5,1/1000000000,25000000000,25.000000,26000000000,26.000000,Commercial\n"
            "6,1/1000000000,30000000000,30.000000,40000000000,40.000000,Show\n");
}

// mkvmerge puts the simple chapters of --list=chapters into a Matroska
// file, and mkvextract and ffprobe read them back at the same times.
TEST(ClientPrograms, MkvmergeTakesTheChaptersOfTheListing) {
  REQUIRE_PROGRAM(mkvmerge, "mkvmerge", "mkvtoolnix");
  REQUIRE_PROGRAM(mkvextract, "mkvextract", "mkvtoolnix");
  REQUIRE_PROGRAM(ffmpeg, "ffmpeg", "ffmpeg");
  REQUIRE_PROGRAM(ffprobe, "ffprobe", "ffmpeg");
  temp_dir dir;
  // Records 0.1 s apart over 100 s, marked from 10 to 25.5 s and at 61.3 s.
  std::vector<std::int64_t> offsets;
  std::vector<bool> marked;
  for (std::int64_t i = 0; i <= 1000; ++i) {
    offsets.push_back(i * 100000000);
    marked.push_back((i >= 100 && i <= 255) || i == 613);
  }
  write_file(dir.file("rec.idx"), index_of(offsets, marked));
  const run_result listed = run_program(k_program, {"--list=chapters", dir.file("rec.idx")});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "CHAPTER01=00:00:10.000\nCHAPTER01NAME=Commercial starts\n"
            "CHAPTER02=00:00:25.500\nCHAPTER02NAME=Commercial ends\n"
            "CHAPTER03=00:01:01.300\nCHAPTER03NAME=Commercial starts\n"
            "CHAPTER04=00:01:01.301\nCHAPTER04NAME=Commercial ends\n");
  write_file(dir.file("chapters.txt"), listed.out);
  const run_result clip =
      run_program(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-t", "1", "-i",
                           "testsrc=size=160x120:rate=25", "-c:v", "mpeg4", dir.file("clip.mkv")});
  ASSERT_EQ(clip.status, 0) << clip.err;
  const run_result muxed = run_program(mkvmerge, {"-q", "-o", dir.file("rec.mkv"), "--chapters",
                                                  dir.file("chapters.txt"), dir.file("clip.mkv")});
  ASSERT_EQ(muxed.status, 0) << muxed.out << muxed.err;
  const run_result extracted =
      run_program(mkvextract, {dir.file("rec.mkv"), "chapters", "--simple", "-"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, listed.out);
  const run_result probed = run_program(
      ffprobe, {"-v", "error", "-show_chapters", "-show_entries",
                "chapter=start:chapter_tags=title", "-of", "csv=p=0", dir.file("rec.mkv")});
  ASSERT_EQ(probed.status, 0) << probed.err;
  EXPECT_EQ(probed.out,
            "10000000000,Commercial starts\n25500000000,Commercial ends\n"
            "61300000000,Commercial starts\n61301000000,Commercial ends\n");
}

constexpr int k_fps = 25;
constexpr std::int64_t k_frame_ns = 1000000000 / k_fps;

// A file that the README's recipe shows: the lines after "$ cat NAME" in
// its indented example, up to the next command.
std::string readme_file(const std::string& name) {
  std::ifstream in(README_PATH);
  EXPECT_TRUE(in.good()) << README_PATH;
  const std::string command = "    $ cat " + name;
  std::string text;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (!found) {
      found = line == command;
      continue;
    }
    if (line.rfind("    ", 0) != 0 || line.rfind("    $ ", 0) == 0) break;
    text += line.substr(4) + "\n";
  }
  EXPECT_TRUE(found) << "the README shows no " << command;
  return text;
}

// A time of Comskip's .edl ("%.2f") in nanoseconds.
std::int64_t centiseconds_to_ns(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::int64_t whole = std::stoll(text.substr(0, point));
  const std::string fraction =
      point == std::string::npos ? "" : (text.substr(point + 1) + "00").substr(0, 2);
  return whole * 1000000000 + (fraction.empty() ? 0 : std::stoll(fraction) * 10000000);
}

struct detected {
  std::int64_t first = 0;  // nanoseconds
  std::int64_t last = 0;
};

std::vector<detected> edl_breaks(const std::string& text, int action) {
  std::vector<detected> breaks;
  std::istringstream lines(text);
  for (std::string start, end, kind; lines >> start >> end >> kind;) {
    EXPECT_EQ(kind, std::to_string(action));
    breaks.push_back({centiseconds_to_ns(start), centiseconds_to_ns(end)});
  }
  return breaks;
}

// The frame pairs of a .txt, after its two header lines, in nanoseconds:
// frames count from 1, as the times of Comskip's .edl and log show. The
// closing entry, one or two frames at the last frame, is left out and its
// line number kept (0 without one).
std::vector<detected> frame_breaks(const std::string& text, std::int64_t& frame_count,
                                   int& closing_line) {
  std::istringstream lines(text);
  std::string header;
  std::string dashes;
  std::getline(lines, header);
  std::getline(lines, dashes);
  std::istringstream words(header);
  std::string w[4];
  int rate = 0;
  words >> w[0] >> w[1] >> w[2] >> frame_count >> w[3] >> dashes >> rate;
  EXPECT_EQ(rate, k_fps * 100) << header;
  std::vector<detected> breaks;
  closing_line = 0;
  int line = 2;
  for (std::int64_t a, b; lines >> a >> b;) {
    ++line;
    closing_line = b == frame_count && b - a <= 1 ? line : 0;
    breaks.push_back({(a - 1) * k_frame_ns, (b - 1) * k_frame_ns});
  }
  if (closing_line != 0) breaks.pop_back();
  return breaks;
}

// Which of the records, one a frame, lie in the breaks.
std::vector<bool> inside(const std::vector<std::int64_t>& offsets,
                         const std::vector<detected>& breaks) {
  std::vector<bool> marked(offsets.size(), false);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    for (const detected& b : breaks)
      marked[i] = marked[i] || (offsets[i] >= b.first && offsets[i] <= b.last);
  }
  return marked;
}

TEST(ClientPrograms, ComskipDetectedBreaksAreMarkedExactly) {
  REQUIRE_PROGRAM(ffmpeg, "ffmpeg", "ffmpeg");
  REQUIRE_PROGRAM(comskip, "comskip", "comskip");
  temp_dir dir;
  const std::string recording = dir.file("rec.ts");
  // Two minutes of show and 15-second ads: a few seconds to make.
  ASSERT_TRUE(make_synthetic_recording(ffmpeg, recording, 120, 15, "25"));
  // The README's ini file, its action made the one of each run.
  const std::string readme_ini = readme_file("comskip.ini");
  const std::string action_line = "edl_skip_field=3\n";
  const std::size_t action_at = readme_ini.find(action_line);
  ASSERT_NE(action_at, std::string::npos) << readme_ini;

  for (const int action : {3, 0}) {
    SCOPED_TRACE(action);
    const std::string out = dir.file("out" + std::to_string(action));
    std::string ini = readme_ini;
    ini.replace(action_at, action_line.size(), "edl_skip_field=" + std::to_string(action) + "\n");
    const run_result found = run_comskip_in(comskip, out, ini, recording);
    // Status 1 means that nothing was found, which is a failure here.
    ASSERT_EQ(found.status, 0) << found.out << found.err;
    const std::string edl = read_file(out + "/rec.edl");
    const std::string txt = read_file(out + "/rec.txt");
    std::int64_t frame_count = 0;
    int closing_line = 0;
    const std::vector<detected> by_time = edl_breaks(edl, action);
    const std::vector<detected> by_frame = frame_breaks(txt, frame_count, closing_line);
    // Comskip ends each frame list with its closing entry.
    EXPECT_NE(closing_line, 0) << txt;
    ASSERT_FALSE(by_time.empty()) << edl;
    ASSERT_FALSE(by_frame.empty()) << txt;
    // What the README shows Comskip writing.
    if (action == 3) {
      EXPECT_EQ(edl, readme_file("rec.edl"));
    }
    RecordProperty("comskip_edl_" + std::to_string(action), edl);
    RecordProperty("comskip_txt_" + std::to_string(action), txt);
    std::cout << "comskip .edl:\n" << edl << "comskip .txt:\n" << txt;

    // The stretch of the ads, 120 to 185 s, is what was found.
    EXPECT_GE(by_time.front().first, 119 * k_second);
    EXPECT_LE(by_time.front().first, 122 * k_second);
    EXPECT_GE(by_time.back().last, 182 * k_second);
    EXPECT_LE(by_time.back().last, 187 * k_second);

    // An index with one record a frame, over the whole recording.
    std::vector<std::int64_t> offsets;
    for (std::int64_t f = 0; f < frame_count; ++f) offsets.push_back(f * k_frame_ns);
    const std::string plain = index_of(offsets, std::vector<bool>(offsets.size(), false));
    write_file(dir.file("rec.idx"), plain);

    for (const auto& [list, breaks] :
         {std::pair{out + "/rec.edl", by_time}, std::pair{out + "/rec.txt", by_frame}}) {
      SCOPED_TRACE(list);
      write_file(dir.file("rec.idx"), plain);
      const run_result marked = run_program(k_program, {dir.file("rec.idx"), "--edl", list});
      ASSERT_EQ(marked.status, 0);
      EXPECT_EQ(marked.err, list.ends_with(".txt") && closing_line != 0
                                ? "*** NOTE: " + list + ":" + std::to_string(closing_line) +
                                      ": skipped the closing entry at the last frame, which is "
                                      "not a break\n"
                                : "");
      EXPECT_TRUE(read_file(dir.file("rec.idx")) == index_of(offsets, inside(offsets, breaks)));
    }

    // The listing of the marked index, as chapters that FFmpeg puts into
    // the recording itself.
    if (action == 3) {
      write_file(dir.file("rec.idx"), index_of(offsets, inside(offsets, by_time)));
      const run_result listed = run_program(k_program, {"--list=ffmetadata", dir.file("rec.idx")});
      ASSERT_EQ(listed.status, 0);
      write_file(dir.file("chapters.txt"), listed.out);
      const run_result muxed =
          run_program(ffmpeg, {"-v", "error", "-y", "-i", recording, "-i", dir.file("chapters.txt"),
                               "-map_metadata", "1", "-codec", "copy", dir.file("rec.mkv")});
      ASSERT_EQ(muxed.status, 0) << muxed.err;
      REQUIRE_PROGRAM(ffprobe, "ffprobe", "ffmpeg");
      const run_result chapters = run_program(
          ffprobe, {"-v", "error", "-show_chapters", "-show_entries",
                    "chapter=start,end:chapter_tags=title", "-of", "csv=p=0", dir.file("rec.mkv")});
      ASSERT_EQ(chapters.status, 0) << chapters.err;
      const std::string first = std::to_string(by_time.front().first);
      const std::string last = std::to_string(by_time.front().last);
      const std::string end = std::to_string(offsets.back());
      EXPECT_EQ(
          chapters.out.substr(0, chapters.out.find('\n', chapters.out.find("Commercial")) + 1),
          "0," + first + ",Show\n" + first + "," + last + ",Commercial\n")
          << chapters.out;
      if (by_time.size() == 1) {
        EXPECT_NE(chapters.out.find(last + "," + end + ",Show\n"), std::string::npos)
            << chapters.out;
      }
    }

    // The two lists of one run agree to the .edl's hundredths of a second
    // at each edge.
    const std::vector<detected>& frames = by_frame;
    ASSERT_EQ(frames.size(), by_time.size()) << edl << txt;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_LE(std::llabs(frames[i].first - by_time[i].first), 5000000);
      EXPECT_LE(std::llabs(frames[i].last - by_time[i].last), 5000000);
    }
  }
}

// What FFmpeg writes, in each container a recording may come in, named as
// the index: refused, and left as it was. A transport stream is refused
// also as m2ts and when it starts inside a packet (the first bytes cut off,
// as `tail -c +1001` cuts them), its first sync byte at any offset.
TEST(ClientPrograms, FfmpegRecordingsAndContainersAreRefusedAsNoIndex) {
  REQUIRE_PROGRAM(ffmpeg, "ffmpeg", "ffmpeg");
  struct container_case {
    const char* format;
    const char* codec;
    const char* what;
    std::vector<std::string> muxer_options = {};
    std::size_t cut = 0;  // bytes taken off the file's start
  };
  const char* const ts = "an MPEG transport stream";
  const container_case cases[] = {
      {"mpegts", "mpeg2video", ts},
      {"mpegts", "mpeg2video", ts, {"-mpegts_m2ts_mode", "1"}},
      {"mpegts", "mpeg2video", ts, {}, 1000},
      {"mpegts", "mpeg2video", ts, {}, 1},
      {"mpegts", "mpeg2video", ts, {}, 187},
      {"mpegts", "mpeg2video", ts, {"-mpegts_m2ts_mode", "1"}, 192 * 5},
      {"mpeg", "mpeg1video", "an MPEG program stream"},
      {"vob", "mpeg2video", "an MPEG program stream"},
      {"mp4", "mpeg4", "an MP4/QuickTime file"},
      {"mov", "mpeg4", "an MP4/QuickTime file"},
      {"matroska", "mpeg4", "a Matroska/WebM file"},
      {"webm", "libvpx", "a Matroska/WebM file"},
  };
  for (const container_case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.muxer_options.empty() ? "" : " m2ts") + ", cut " +
                 std::to_string(c.cut));
    temp_dir dir;
    const std::string clip = dir.file("clip");
    std::vector<std::string> args = {
        "-v",   "error", "-y", "-f", "lavfi", "-t", "1", "-i", "testsrc=size=160x120:rate=25",
        "-c:v", c.codec};
    args.insert(args.end(), c.muxer_options.begin(), c.muxer_options.end());
    args.insert(args.end(), {"-f", c.format, clip});
    const run_result made = run_program(ffmpeg, args);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string bytes = read_file(clip).substr(c.cut);
    write_file(clip, bytes);
    const std::string refusal = "*** ERROR: " + clip + " is " + c.what + ", not an index file\n";
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"-s", "0", "-e", "4000000000", "-f", "2", clip},
          {"--list", clip}}) {
      const run_result r = run_program(k_program, line);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, refusal);
    }
    EXPECT_TRUE(read_file(clip) == bytes);
  }
}

}  // namespace
