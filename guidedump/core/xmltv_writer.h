#pragma once
// The XMLTV form: one document for all inputs together, valid against the
// XMLTV DTD. XMLTV wants every channel before every programme, so the
// writer keeps the parsed records of every snapshot it collects, with a
// reference to each record that gives a programme or a channel, and
// formats them only when the document is written at the end: what it holds
// beside the records is a few dozen bytes for each programme and channel.
//
// A show gives a programme when its channel record and its program record
// are both valid (their "Is Valid" not zero) and its title is not blank;
// a programme that another show gave already (same channel, start and
// title) is left out. A channel is written when a programme is on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "guidedump/core/output_buffer.h"
#include "guidedump/core/records.h"

namespace guidedump {

class xmltv_writer {
 public:
  // Takes the snapshot's channels and shows, leaving its arrays empty, and
  // keeps them until the writer goes: the guide channels' own shows, then
  // the show section's, in file order. This is the one walk of the
  // records: it decides which shows give programmes and their channels.
  void collect(guide_snapshot& ss);

  // The whole document: the XML declaration, <tv>, the channels, the
  // programmes, </tv>.
  void write_document(output_buffer& out) const;

  std::size_t channel_count() const { return channels_.size(); }
  std::size_t programme_count() const { return programmes_.size(); }

 private:
  void add_show(const show_record& rs);

  // A channel id as its parts: the TMS ID and the headend's kept
  // characters, so that equal ids are equal keys without a string.
  struct channel_key {
    std::uint32_t tmsid;
    std::uint8_t size;
    char headend[8];
    bool operator==(const channel_key& other) const;
  };
  struct channel_key_hash {
    std::size_t operator()(const channel_key& key) const noexcept;
  };
  // The key of the record's channel, and the key of its id: the two differ
  // when the headend keeps no character, whose id has a stand-in.
  static channel_key key_of(const channel_record& cr);
  static channel_key id_key_of(const channel_record& cr);
  // A programme written, as its show and the hash of its key (channel id,
  // start, title as written), which is computed once.
  struct programme_ref {
    const show_record* show;
    std::size_t hash;
  };
  struct programme_hash {
    std::size_t operator()(const programme_ref& ref) const noexcept { return ref.hash; }
  };
  struct same_programme {
    bool operator()(const programme_ref& a, const programme_ref& b) const;
  };

  std::vector<std::vector<guide_channel>> kept_channels_;  // the arrays of each snapshot collected
  std::vector<std::vector<show_record>> kept_shows_;
  std::vector<const channel_record*>
      channels_;  // the first record of each channel, in programme order
  std::vector<const show_record*> programmes_;  // in the order they came
  std::unordered_set<channel_key, channel_key_hash> channel_keys_;
  std::unordered_set<programme_ref, programme_hash, same_programme> programme_keys_;
  std::string title_;  // a show's title as written, reused from show to show
};

// The channel id: the TMS ID in decimal, a dot and the headend with every
// character but ASCII letters, digits and '-' left out ("orvane" when
// nothing is left), so that it has the form the xmltv tools require,
// ^[-a-zA-Z0-9]+(\.[-a-zA-Z0-9]+)+$.
std::string xmltv_channel_id(const channel_record& cr);

}  // namespace guidedump
