#include "platform/x11/key_positions.h"

#include "platform/key_positions.h"

#include <utility>

namespace nork {

namespace {

// virtual key code → evdev code (linux/input-event-codes.h).
constexpr std::pair<quint32, quint32> positions[]{
    {0, 30},    {1, 31},    {2, 32},    {3, 33},    {4, 35},    {5, 34},    {6, 44},    {7, 45},   {8, 46},
    {9, 47},    {10, 86},   {11, 48},   {12, 16},   {13, 17},   {14, 18},   {15, 19},   {16, 21},  {17, 20},
    {18, 2},    {19, 3},    {20, 4},    {21, 5},    {22, 7},    {23, 6},    {24, 13},   {25, 10},  {26, 8},
    {27, 12},   {28, 9},    {29, 11},   {30, 27},   {31, 24},   {32, 22},   {33, 26},   {34, 23},  {35, 25},
    {36, 28},   {37, 38},   {38, 36},   {39, 40},   {40, 37},   {41, 39},   {42, 43},   {43, 51},  {44, 53},
    {45, 49},   {46, 50},   {47, 52},   {48, 15},   {49, 57},   {50, 41},   {51, 14},   {53, 1},   {64, 187},
    {65, 83},   {67, 55},   {69, 78},   {71, 69},   {72, 115},  {73, 114},  {74, 113},  {75, 98},  {76, 96},
    {78, 74},   {79, 188},  {80, 189},  {81, 117},  {82, 82},   {83, 79},   {84, 80},   {85, 81},  {86, 75},
    {87, 76},   {88, 77},   {89, 71},   {90, 190},  {91, 72},   {92, 73},   {96, 63},   {97, 64},  {98, 65},
    {99, 61},   {100, 66},  {101, 67},  {103, 87},  {105, 183}, {106, 186}, {107, 184}, {109, 68}, {111, 88},
    {113, 185}, {114, 110}, {115, 102}, {116, 104}, {117, 111}, {118, 62},  {119, 107}, {120, 60}, {121, 109},
    {122, 59},  {123, 105}, {124, 106}, {125, 108}, {126, 103},
};

}  // namespace

std::optional<quint32> evdevCodeFor(quint32 code) {
  for (const auto& [virtualCode, evdev] : positions)
    if (virtualCode == code) return evdev;
  return std::nullopt;
}

std::optional<quint8> x11KeycodeFor(quint32 code) {
  const std::optional<quint32> evdev = evdevCodeFor(code);
  if (!evdev) return std::nullopt;
  return quint8(*evdev + 8);
}

std::optional<quint32> codeForX11Keycode(quint32 keycode) {
  for (const auto& [virtualCode, evdev] : positions)
    if (evdev + 8 == keycode) return virtualCode;
  return std::nullopt;
}

std::optional<quint32> nativeKeyFor(quint32 code) {
  return x11KeycodeFor(code);
}

std::optional<quint32> codeForNativeKey(quint32 nativeKey) {
  return codeForX11Keycode(nativeKey);
}

}  // namespace nork
