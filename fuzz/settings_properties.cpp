/*
 * Calls the settings getters one after another and throws their values away, since only the way
 * each call ends matters. A QuarvelError from one getter is absorbed by its own run_judged, so the
 * later ones are still read.
 */
#include "settings_properties.hpp"

#include "app/configutil.hpp"
#include "fuzz_support.hpp"

namespace quarvel::fuzz {

void read_every_property(const ConfigUtil& s) {
  // The cast to void lets one helper serve getters of any return type.
  const auto read = [](auto property) { run_judged([&] { static_cast<void>(property()); }); };
  // This list is kept by hand: a getter added to ConfigUtil is exercised here only once it has its
  // own line.
  read([&] { return s.qc_outname(); });
  read([&] { return s.qc_scale(); });
  read([&] { return s.qc_gamma(); });
  read([&] { return s.qc_offset(); });
  read([&] { return s.qc_rotate(); });
  read([&] { return s.output_dir(); });
  read([&] { return s.game_config(); });
  read([&] { return s.studiomdl(); });
  read([&] { return s.mod_path(); });
  read([&] { return s.wad_list(); });
  read([&] { return s.wad_cache(); });
  read([&] { return s.autocompile(); });
  read([&] { return s.fit_studiomdl(); });
  read([&] { return s.smoothing(); });
  read([&] { return s.smoothing_treshhold(); });
  read([&] { return s.no_pause(); });
  read([&] { return s.qc_offset_texts(); });
  read([&] { return s.origin_place(); });
  read([&] { return s.split_entities(); });
  read([&] { return s.only(); });
  read([&] { return s.placement_class(); });
  read([&] { return s.settings_text(); });
  read([&] { return s.input(); });
  read([&] { return s.inputs(); });
}

}  // namespace quarvel::fuzz
