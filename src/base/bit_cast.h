#pragma once
// The bits of one trivially copyable value read as another type of the same
// size: std::bit_cast, which the web build's standard library (libc++ 13)
// lacks. gcc and clang both have the builtin that std::bit_cast is made of.

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bitCast needs two types of one size");
  return __builtin_bit_cast(To, from);
}
