#pragma once
// What the Comskip tests share: a recording that FFmpeg makes of show, four
// ads each framed by a second of black and silence, and show again; and a
// Comskip run in a folder of its own with an ini file.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

// Makes the recording at path as MPEG-2 in MPEG-TS at 320x240: show_seconds
// of show, the four ads of ad_seconds each, show_seconds of show, at rate
// frames per second as FFmpeg's lavfi sources take it.
inline bool make_synthetic_recording(const std::string& ffmpeg, const std::string& path,
                                     int show_seconds, int ad_seconds, const std::string& rate) {
  struct segment {
    std::string video;
    int tone;  // Hz; 0 is silence
    int seconds;
  };
  const segment segments[] = {
      {"testsrc", 440, show_seconds},    {"color=c=black", 0, 1},
      {"smptebars", 1000, ad_seconds},   {"color=c=black", 0, 1},
      {"rgbtestsrc", 700, ad_seconds},   {"color=c=black", 0, 1},
      {"testsrc2", 1500, ad_seconds},    {"color=c=black", 0, 1},
      {"color=c=blue", 300, ad_seconds}, {"color=c=black", 0, 1},
      {"testsrc", 440, show_seconds},
  };
  std::vector<std::string> args = {"-v", "error", "-y"};
  std::string chain;
  int n = 0;
  for (const segment& s : segments) {
    const std::string video =
        s.video + (s.video.find('=') == std::string::npos ? "=" : ":") + "s=320x240:r=" + rate;
    std::string audio = "anullsrc=r=48000:cl=stereo";
    if (s.tone != 0) {
      audio = "sine=f=";
      audio += std::to_string(s.tone);
      audio += ":r=48000";
    }
    for (const std::string& source : {video, audio}) {
      args.insert(args.end(), {"-f", "lavfi", "-t", std::to_string(s.seconds), "-i", source});
    }
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of the
    // temporaries of one long sum here.
    chain += '[';
    chain += std::to_string(2 * n);
    chain += ":v][";
    chain += std::to_string(2 * n + 1);
    chain += ":a]";
    ++n;
  }
  chain += "concat=n=" + std::to_string(n) + ":v=1:a=1[v][a]";
  args.insert(args.end(),
              {"-filter_complex", chain, "-map", "[v]", "-map", "[a]", "-c:v", "mpeg2video", "-q:v",
               "5", "-c:a", "mp2", "-b:a", "128k", "-f", "mpegts", path});
  const run_result r = run_program(ffmpeg, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0;
}

// Runs Comskip on the recording with its lists in folder, made here, and
// the ini text in folder/comskip.ini; options go between --ini and --output.
inline run_result run_comskip_in(const std::string& comskip, const std::string& folder,
                                 const std::string& ini, const std::string& recording,
                                 const std::vector<std::string>& options = {}) {
  EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
  write_file(folder + "/comskip.ini", ini);
  std::vector<std::string> args = {"--ini=" + folder + "/comskip.ini"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--output=" + folder, recording});
  return run_program(comskip, args);
}
