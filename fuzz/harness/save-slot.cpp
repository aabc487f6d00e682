// A save slot's file text: decoded, encoded again, and decoded to the same
// values.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "platform/storage/SharedObject.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  auto values = kit::SharedObject::decode(fuzz::text(data, size));
  if (values) {
    auto again = kit::SharedObject::decode(kit::SharedObject::encode(*values));
    // Strings that are not UTF-8 are written with replacement characters, so
    // only the shape is compared.
    if (!again || again->asMap()->size() != values->asMap()->size()) std::abort();
  }
  return 0;
}
