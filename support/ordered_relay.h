// Work that every thread, the calling one among them, fetches for itself,
// one piece at a time and in order, does side by side with the others, and
// passes on in the order fetched: whichever thread finishes the piece that
// is next in order passes it on, and every later piece that is done with
// it. A pipeline whose source must be read in order (the records of a
// file), whose pieces are worked on side by side, and whose results must
// be written in order again, without a thread that only writes: none waits
// for another's piece, and the writing moves to the thread that has work
// for it, so that on a machine of few cores every core works.
#ifndef QH_SUPPORT_ORDERED_RELAY_H_
#define QH_SUPPORT_ORDERED_RELAY_H_

#include <cstddef>
#include <functional>

namespace qh {

struct OrderedRelay {
  // Fills slot (0 .. slots - 1) with the next piece of work; false when
  // there is none (the end of the source, or a failure the caller keeps).
  // One call at a time, in the order of the pieces.
  std::function<bool(size_t slot)> fetch;
  // Does the work of the piece in slot; on any thread, side by side.
  std::function<void(size_t slot)> work;
  // Passes the piece in slot on, once its work is done: one call at a
  // time, in the order fetched, on any thread. The slot is then fetched
  // into again.
  std::function<void(size_t slot)> pass;

  // Runs on this thread and up to `helpers` more (fewer when the system
  // gives no more), over `slots` slots (at least 2), until fetch gives no
  // more; returns once every piece fetched was passed on.
  void Run(size_t slots, size_t helpers);
};

}  // namespace qh

#endif  // QH_SUPPORT_ORDERED_RELAY_H_
