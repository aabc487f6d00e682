/*
 * Binds the probe's members to the names tweens look up; only alpha goes through its counting
 * accessors.
 */
#include "TweenProbe.h"

namespace pxe::test {

KIT_BIND(TweenProbe, kit::Object, "test.TweenProbe") {
  b.property("alpha", &TweenProbe::alpha, &TweenProbe::set_alpha);
  b.field("angle", &TweenProbe::angle);
  b.field("label", &TweenProbe::label);
  b.field("broken", &TweenProbe::broken);
  b.field("scale", &TweenProbe::scale);
}

}  // namespace pxe::test
