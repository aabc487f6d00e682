#pragma once

#include <compare>
#include <string>

namespace pxe {

// The kinds of frame collection a graphic keeps its collections by. USER
// carries a name, and two USER kinds with different names are different
// keys. Only IMAGE, TILES and ATLAS collections are ever made here.
class PxFrameCollectionType {
 public:
  enum class Kind : int { IMAGE = 0, TILES = 1, ATLAS = 2, FONT = 3, USER = 4, FILTER = 5 };

  static const PxFrameCollectionType IMAGE;
  static const PxFrameCollectionType TILES;
  static const PxFrameCollectionType ATLAS;
  static const PxFrameCollectionType FONT;
  static const PxFrameCollectionType FILTER;
  static PxFrameCollectionType USER(std::string name) { return PxFrameCollectionType(Kind::USER, std::move(name)); }

  Kind kind() const { return kind_; }
  int index() const { return static_cast<int>(kind_); }
  // The name a USER kind carries; empty for the others.
  const std::string& userName() const { return name_; }

  auto operator<=>(const PxFrameCollectionType&) const = default;
  bool operator==(const PxFrameCollectionType&) const = default;

 private:
  explicit PxFrameCollectionType(Kind kind, std::string name = {}) : kind_(kind), name_(std::move(name)) {}

  Kind kind_;
  std::string name_;
};

inline const PxFrameCollectionType PxFrameCollectionType::IMAGE{Kind::IMAGE};
inline const PxFrameCollectionType PxFrameCollectionType::TILES{Kind::TILES};
inline const PxFrameCollectionType PxFrameCollectionType::ATLAS{Kind::ATLAS};
inline const PxFrameCollectionType PxFrameCollectionType::FONT{Kind::FONT};
inline const PxFrameCollectionType PxFrameCollectionType::FILTER{Kind::FILTER};

}  // namespace pxe
