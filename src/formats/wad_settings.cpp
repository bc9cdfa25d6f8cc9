/*
 * Turns a stored exception back into a thrown one, copying the two known kinds; others pass
 * through unchanged.
 */
#include "formats/wad_settings.hpp"

#include "platform/errors.hpp"

namespace quarvel {

void raise_setting_failure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ConversionError& e) {
    throw ConversionError(e);
  } catch (const QuarvelError& e) {
    throw QuarvelError(e);
  }
}

}  // namespace quarvel
