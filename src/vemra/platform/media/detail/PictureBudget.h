#pragma once

#include <cstdint>

namespace VemraDX::platform::detail {

// A video decoder allocates the whole picture that a stream claims before it reads a byte of it,
// and each of its frame threads holds pictures of its own. A small file can claim any size, so the
// picture and the threads are bounded by what the file's bytes can hold before anything is
// decoded.

/// The largest picture, in pixels, that a file of this many bytes may claim. Flat pictures code
/// in very few bits, yet no real encoder got much more than 10,000 pixels out of a byte.
std::uint64_t PictureLimit(std::uint64_t fileBytes);

/// The largest picture that finding a file's streams may decode. That happens before anything has
/// shown that the pictures are in the file, and nothing counts what those decoders hold, so beyond
/// the size of 8K video a small file may ask for a sixteenth of its limit there.
std::uint64_t ProbingLimit(std::uint64_t fileBytes);

/// What a decoder counts of a picture of this size when it checks it against its limit: it rounds
/// rows and columns up to whole blocks first, and a limit of the exact size refuses many real
/// videos, such as 2704 x 1520.
std::uint64_t CountedPixels(std::uint64_t width, std::uint64_t height);

/// How many pictures of this many bytes a decoder may hold at once: at least one, and a few dozen
/// at most.
int PicturesInBudget(std::uint64_t pictureBytes);

/// What a decoder may hold of pictures before one has come out whole, after it was given this many
/// bytes of data: what the data could fill at most, or a little in any case.
std::uint64_t UnprovenPicturesBytes(std::uint64_t dataBytes);

/// How many threads decode pictures of this many bytes: as many as suit the processor, while the
/// pictures that they hold at once stay within the budget.
int DecodingThreads(std::uint64_t pictureBytes);

}  // namespace VemraDX::platform::detail
