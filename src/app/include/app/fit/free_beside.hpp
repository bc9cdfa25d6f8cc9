#pragma once
// Large buffers a step is done with, freed on one of the pool's threads:
// returning many megabytes to the system takes a millisecond or more that
// the rest of the conversion need not wait for.

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/worker_pool.hpp"

namespace quarvel {

// Takes done and frees it on one of the pool's threads (or here, without a
// pool).
template <class T>
void free_beside(WorkerPool* pool, T&& done) {
  static_assert(!std::is_lvalue_reference_v<T>, "free_beside takes what is moved into it");
  if (pool == nullptr) return;  // freed as done goes out of scope
  auto held = std::make_shared<std::decay_t<T>>(std::move(done));
  pool->post([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace quarvel
