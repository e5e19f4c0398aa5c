#pragma once
// The constant named-value tables, each ended by its no-name row: the bit
// sets as their rows, the enumerations as their rows with the index of
// their names beside them.

#include "guidedump/core/records.h"

namespace guidedump {

// Bit sets.
extern const named_value guide_header_flags_table[];
extern const named_value program_flags_table[];
extern const named_value mpaa_rating_table[];
extern const named_value show_flags_table[];
extern const named_value days_of_week_table[];
extern const named_value guide_channel_flags_table[];
extern const named_value theme_flags_table[];
extern const named_value xmltv_vchip_rating_table[];
extern const named_value xmltv_mpaa_rating_table[];

// Enumerations.
extern const named_value genre_rows[];
extern const named_value input_source_rows[];
extern const named_value quality_rows[];
extern const named_value ivs_status_rows[];
extern const named_value service_tier_rows[];
extern const named_value device_rows[];
extern const named_value guide_channel_type_rows[];
extern const enumeration_table genre_table;
extern const enumeration_table input_source_table;
extern const enumeration_table quality_table;
extern const enumeration_table ivs_status_table;
extern const enumeration_table service_tier_table;
extern const enumeration_table device_table;
extern const enumeration_table guide_channel_type_table;

}  // namespace guidedump
