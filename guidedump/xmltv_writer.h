#pragma once
// The XMLTV form: one document for all inputs together, valid against the
// XMLTV DTD. XMLTV wants every channel before every programme, so the
// programmes of each parsed snapshot are collected, already written as XML,
// and the document is written once at the end. What is held is the
// distinct channels and programmes, not the snapshots.
//
// A show gives a programme when its channel record and its program record
// are both valid (their "Is Valid" not zero) and its title is not blank;
// a programme that another show gave already (same channel, start and
// title) is left out. A channel is written when a programme is on it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "guidedump/guide_dump.h"
#include "guidedump/output_buffer.h"
#include "guidedump/records.h"

class xmltv_writer final : public snapshot_collector {
 public:
  // The guide channels' own shows, then the show section's, in file order.
  void collect(const guide_snapshot& ss) override;
  void add_show(const show_record& rs);

  // The whole document: the XML declaration, <tv>, the channels, the
  // programmes, </tv>.
  void write_document(output_buffer& out) const;

  std::size_t channel_count() const { return channel_ids_.size(); }
  std::size_t programme_count() const { return programme_keys_.size(); }

 private:
  // Text kept in pieces of about a mebibyte, each allocated once: the
  // document grows without copying what it holds, and keys that point into
  // it stay valid.
  class text_store {
   public:
    // Appends text and returns where its copy lies.
    std::string_view add(std::string_view text);
    void write(output_buffer& out) const;

   private:
    std::deque<std::string> pieces_;  // a deque never moves what it holds
  };

  std::string channels_;    // the <channel> elements, in the order of their first programme
  text_store programmes_;   // the <programme> elements, in the order they came
  text_store keys_;         // what programme_keys_ points into
  std::string programme_;   // the programme being written
  std::unordered_set<std::string> channel_ids_;
  std::unordered_set<std::string_view> programme_keys_;  // channel id, start and title of each
};

// The channel id: the TMS ID in decimal, a dot and the headend with every
// character but ASCII letters, digits and '-' left out ("orvane" when
// nothing is left), so that it has the form the xmltv tools require,
// ^[-a-zA-Z0-9]+(\.[-a-zA-Z0-9]+)+$.
std::string xmltv_channel_id(const channel_record& cr);
