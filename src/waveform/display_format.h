#pragma once
// The radix of a net row.
enum class DisplayFormat : int { Hex = 0, Unsigned = 1, Signed = 2, Binary = 3 };
