// Writes one break list of each format that commercial --edl reads, every
// one with the same breaks: 5 s long, one every 10 s from 600 s on, at 25
// frames a second where a format counts frames.
// Usage: commercial_make_break_lists <folder> [breaks]

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens nine list files in a folder that must already exist, writes the headers some formats need,
// then appends break i to each file in one loop, so the lists stay in step. Start and end are
// counted in whole seconds and converted to a format's own unit just before printing. The
// list_file objects own the streams: opening happens as main declares them, closing as main
// returns, and a failure at either point ends the program with status 1.
constexpr std::uint64_t k_rate = 25;

// Owns one stream. Copying is deleted because two owners would close the same FILE twice.
struct list_file {
  std::FILE* file;
  explicit list_file(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {
    if (file == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ~list_file() {
    // fclose writes out what is still buffered, so a full disk may first show here. The
    // destructors run after main's return 0, and this exit turns that status into 1.
    if (std::fclose(file) != 0) std::exit(1);
  }
  list_file(const list_file&) = delete;
  list_file& operator=(const list_file&) = delete;
};

// H:MM:SS for a whole number of seconds.
std::string clock_text(std::uint64_t seconds) {
  // Hours are not padded and do not wrap at 24: 600 gives 0:10:00 and 90000 gives 25:00:00.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [breaks]\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const std::uint64_t breaks = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 100000;
  list_file edl(folder + "/list.edl");
  list_file frames(folder + "/frames.edl");
  list_file comskip(folder + "/list.txt");
  list_file ffmetadata(folder + "/list.ffmeta");
  list_file videoredo3(folder + "/list.Vprj");
  list_file videoredo2(folder + "/list2.VPrj");
  list_file beyondtv(folder + "/list.chapters.xml");
  list_file vdr(folder + "/marks");
  list_file chapters(folder + "/chapters.txt");
  // The start of the break that would follow the last one, so the stated length covers the whole
  // list: 2 breaks end at 615 s, and last is 620, or 15500 frames.
  const std::uint64_t last = 600 + 10 * breaks;
  std::fprintf(comskip.file, "FILE PROCESSING COMPLETE %" PRIu64 " FRAMES AT %" PRIu64 "\n",
               last * k_rate, k_rate * 100);
  std::fprintf(comskip.file, "-------------------\n");
  std::fprintf(ffmetadata.file, ";FFMETADATA1\n");
  std::fprintf(videoredo3.file,
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<VideoReDoProject Version=\"3\">\n<CutList>\n");
  std::fprintf(videoredo2.file, "<Version>2\n<Filename>rec.ts\n");
  std::fprintf(beyondtv.file, "<cutlist>\n");
  for (std::uint64_t i = 0; i < breaks; ++i) {
    const std::uint64_t start = 600 + 10 * i;
    const std::uint64_t end = start + 5;
    // Ticks of 100 ns, 10^7 to the second: 600 s becomes 6000000000.
    const std::uint64_t start_ticks = start * 10000000;
    const std::uint64_t end_ticks = end * 10000000;
    std::fprintf(edl.file, "%" PRIu64 ".25\t%" PRIu64 ".25\t3\n", start, end);
    // The 6 is the quarter second of list.edl in whole frames, 0.25 * 25 = 6.25 cut to 6, so
    // 600.25 s becomes frame 15006.
    std::fprintf(frames.file, "#%" PRIu64 "\t#%" PRIu64 "\t3\n", start * k_rate + 6,
                 end * k_rate + 6);
    std::fprintf(comskip.file, "%" PRIu64 "\t%" PRIu64 "\n", start * k_rate, end * k_rate);
    std::fprintf(ffmetadata.file,
                 "[CHAPTER]\nTIMEBASE=1/100\nSTART=%" PRIu64 "\nEND=%" PRIu64
                 "\ntitle=Commercial Segment\n",
                 start * 100, end * 100);
    std::fprintf(videoredo3.file,
                 "<Cut><CutTimeStart>%" PRIu64 "</CutTimeStart> <CutTimeEnd>%" PRIu64
                 "</CutTimeEnd> </Cut>\n",
                 start_ticks, end_ticks);
    std::fprintf(videoredo2.file, "<Cut>%" PRIu64 ":%" PRIu64 "\n", start_ticks, end_ticks);
    std::fprintf(beyondtv.file,
                 "<Region><start>%" PRIu64 "</start><end>%" PRIu64 "</end></Region>\n", start_ticks,
                 end_ticks);
    std::fprintf(vdr.file, "%s.06 start\n%s.06 end\n", clock_text(start).c_str(),
                 clock_text(end).c_str());
    // A break takes two chapter numbers, odd for its start and even for its end: break 0 gets 01
    // and 02, break 49 gets 99 and 100. The number is passed twice per chapter, around the time,
    // to match the format string.
    std::fprintf(chapters.file,
                 "CHAPTER%02" PRIu64 "=%s.250\nCHAPTER%02" PRIu64
                 "NAME=Commercial starts\nCHAPTER%02" PRIu64 "=%s.250\nCHAPTER%02" PRIu64
                 "NAME=Commercial ends\n",
                 2 * i + 1, clock_text(start).c_str(), 2 * i + 1, 2 * i + 2,
                 clock_text(end).c_str(), 2 * i + 2);
  }
  std::fprintf(videoredo3.file, "</CutList>\n</VideoReDoProject>\n");
  std::fprintf(beyondtv.file, "</cutlist>\n");
  return 0;
}
