#pragma once

#include <functional>
#include <utility>

namespace pxe::test {

// A member that, from inside a walk of its group (its update or its draw),
// runs once what ends the group, then goes on using itself.
template <class Base>
struct EndingMember : Base {
  std::function<void()> end;
  int after = 0;
  void run() {
    if (auto e = std::exchange(end, nullptr)) e();
    ++after;
  }
  void update(double) override { run(); }
  void draw() override { run(); }
};

}  // namespace pxe::test
