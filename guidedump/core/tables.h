#pragma once
// The constant named-value tables of the listing, each ended by its
// no-name row.

#include "guidedump/core/records.h"

extern const named_value guide_header_flags_table[];
extern const named_value program_flags_table[];
extern const named_value mpaa_rating_table[];
extern const named_value genre_table[];
extern const named_value input_source_table[];
extern const named_value quality_table[];
extern const named_value show_flags_table[];
extern const named_value ivs_status_table[];
extern const named_value service_tier_table[];
extern const named_value device_table[];
extern const named_value guide_channel_type_table[];
extern const named_value days_of_week_table[];
extern const named_value guide_channel_flags_table[];
extern const named_value theme_flags_table[];
