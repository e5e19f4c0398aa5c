// dump_file: reading a whole stream, seekable or not, and streams that
// cannot be read.
#include "guidedump/cli/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/guide.h"
#include "guidedump/core/guide_dump.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/testing/descriptor_testing.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/snapshot_builder.h"
#include "guidedump/testing/stream_testing.h"

namespace guidedump {

namespace {

std::vector<std::uint8_t> sample_snapshot(std::uint32_t shows) {
  snapshot_source source;
  source.header = make_header(1);
  source.groups = make_group_data({{2, "News"}});
  source.channels.push_back(make_guide_channel(1, shows, "Rule"));
  program_texts texts;
  texts.title = "Evening News";
  for (std::uint32_t n = 0; n < shows; ++n) {
    source.shows.push_back(
        make_show_record(make_channel_record(7, "KQED", "Public TV", "CA00001"),
                         make_program_record(0x1, 1000000000 + n, 7, 30, texts)));
  }
  return build_snapshot(source);
}

// The listing that dump_file prints for the stream that open gives, and its result.
struct dumped {
  int result = 0;  // 0, or the error number of a read that failed
  std::string listing;
};

dumped dump_of(int fd) {
  const streamed s = listed_run([&](snapshot_output& form) { return dump_file(fd, form); });
  return dumped{s.result, s.listing};
}

// The listing of bytes parsed in memory.
std::string listing_in_memory(const std::vector<std::uint8_t>& bytes) {
  guide_snapshot ss;
  messages_of([&](message_sink& m) { parse_snapshot(bytes, ss, m); });
  return listing_of([&](dump_writer& w) { dump_snapshot(w, ss); });
}

TEST(DumpFile, SeekableFileIsListedWhole) {
  // More shows than one piece of the file holds.
  const std::vector<std::uint8_t> bytes = sample_snapshot(1300);
  const dumped d = dump_of(fd_holding(bytes).get());
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.listing, listing_in_memory(bytes));
  EXPECT_EQ(count_of(d.listing, "    Orvane Show {"), 1300u);
}

TEST(DumpFile, PipeIsReadToItsEndInPieces) {
  // Far more than one piece, and more than a pipe holds at once.
  const std::vector<std::uint8_t> bytes = sample_snapshot(400);
  ASSERT_GT(bytes.size(), 150000u);
  const dumped expected = dump_of(fd_holding(bytes).get());

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fds[1]);
  });
  const dumped d = dump_of(fds[0]);
  writer.join();
  close(fds[0]);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.listing, expected.listing);
}

TEST(DumpFile, DirectoryCannotBeReadAndPrintsNothing) {
  std::string pattern = (std::filesystem::temp_directory_path() / "guidedump-dir-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const int f = open(pattern.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(f, 0) << "opening a directory for reading succeeds on this system";
  const dumped d = dump_of(f);
  close(f);
  rmdir(pattern.c_str());
  EXPECT_EQ(d.result, EISDIR);
  EXPECT_EQ(d.listing, "");
}

}  // namespace

}  // namespace guidedump
