// Rectangle, point, number and bit routines of the toolkit. Degenerate
// input (empty rectangles, empty arrays, bits past a byte) gets a defined
// answer instead of a division by zero or a read out of range.
#ifndef ZLK_GEOMETRY_H_
#define ZLK_GEOMETRY_H_

#include <cstdint>
#include <span>
#include <string>

#include "plat/types.h"

namespace zlk {

plat::RECT ZLKExpandRect(const plat::RECT& rect, int n);           // grown by n on every side
plat::RECT ZLKAdjustRect(const plat::RECT& rect, int dx, int dy);  // right += dx, bottom += dy
plat::RECT ZLKAdjustRectExt(const plat::RECT& rect, int left, int top, int right, int bottom);
// The source's size scaled by the smaller of the two target/source ratios,
// at the target's top-left; an empty source is returned as it is.
plat::RECT ZLKAffineRect(const plat::RECT& source, const plat::RECT& target);
plat::SIZE ZLKGetRectWH(const plat::RECT& rect);
// Both corners of `inner` lie in `outer` (edges included).
bool ZLKRectinRect(const plat::RECT& inner, const plat::RECT& outer);
// The bounding box of the rectangle turned by `angle_degrees` about its
// centre, moved to the origin; angle 0 gives the rectangle unchanged.
plat::RECT ZLKCalcRotRect(const plat::RECT& rect, double angle_degrees);
// Where text of the size width x height starts inside the bounding box of
// its rotation by `angle_degrees` (counter-clockwise, as fonts turn).
int ZLKRotatedXPos(double angle_degrees, int width, int height);
int ZLKRotatedYPos(double angle_degrees, int width, int height);

// The average point by integer division; (0, 0) for no points.
plat::POINT ZLKMidpoint(std::span<const plat::POINT> points);
void ZLKOffsetPoints(std::span<plat::POINT> points, int dx, int dy);
void ZLKNullPoints(std::span<plat::POINT> points);

// Largest and smallest element; an empty array raises EListError.
int ZLKMax(std::span<const int> values);
int ZLKMin(std::span<const int> values);
double ZLKMaxR(std::span<const double> values);
double ZLKMinR(std::span<const double> values);
// (a + b) / 2 truncated towards zero, without overflow.
int ZLKMidI(int a, int b);
void ZLKSwapInt(int& a, int& b);
void ZLKSwapString(std::string& a, std::string& b);

// Bits 0..7 of a byte; any other bit number changes nothing and reads false.
void ZLKSetBit(uint8_t& byte, int bit, bool value);
void ZLKSetBitUpTo(uint8_t& byte, int bit);  // sets bits 0..bit
bool ZLKGetBit(uint8_t byte, int bit);
// a to the power n by repeated multiplication (1 for n <= 0).
double ZLKExp(double a, int n);

}  // namespace zlk

#endif  // ZLK_GEOMETRY_H_
