#include "layoutcsv/copy_pipeline.h"

#include <cstdlib>

namespace layoutcsv {

CopyPipeline* CopyPipeline::live_ = nullptr;

void CopyPipeline::stopLivePipeline() {
  if (live_ != nullptr) live_->stopWorkers();
}

CopyPipeline::CopyPipeline(int threads,
                           const std::function<std::unique_ptr<RecordCopier>()>& makeCopier,
                           recio::LineWriter* rows)
    : rows_(rows) {
  const std::size_t count = threads < 1 ? 1 : static_cast<std::size_t>(threads);
  copier_ = makeCopier();
  // Two chunks a thread: one being copied while the next waits.
  const std::size_t slots = count == 1 ? 1 : 2 * count;
  for (std::size_t i = 0; i < slots; ++i) {
    slots_.push_back(std::make_unique<Slot>());
    free_.push_back(slots_.back().get());
  }
  // The caller's thread is one of them: it copies while it waits. Each
  // worker makes its own copier, in memory its thread allocated: copiers
  // side by side would share cache lines that both write record after
  // record.
  if (count > 1) {
    // A run that ends inside the copy leaves through exit: its handlers run
    // first, this one among them.
    static const bool stopsAtExit = std::atexit(stopLivePipeline) == 0;
    (void)stopsAtExit;
    live_ = this;
  }
  for (std::size_t i = 1; i < count; ++i)
    workers_.emplace_back([this, makeCopier] {
      const std::unique_ptr<RecordCopier> copier = makeCopier();
      work(*copier);
    });
}

CopyPipeline::~CopyPipeline() {
  stopWorkers();
  if (live_ == this) live_ = nullptr;
}

void CopyPipeline::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

void CopyPipeline::recycleTaken() {
  if (taken_ == nullptr) return;
  if (!workers_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    nextRows_ = taken_->number + 1;
  }
  free_.push_back(taken_);
  taken_ = nullptr;
}

Chunk* CopyPipeline::freeChunk() {
  recycleTaken();
  if (free_.empty()) return nullptr;
  filling_ = free_.back();
  free_.pop_back();
  filling_->chunk.clear();
  filling_->done = false;
  return &filling_->chunk;
}

void CopyPipeline::submit(Chunk* chunk) {
  Slot* const slot = filling_;
  filling_ = nullptr;
  if (slot == nullptr || &slot->chunk != chunk) return; // not the chunk freeChunk gave
  slot->number = submitted_++;
  inFlight_.push_back(slot);
  if (workers_.empty()) {
    copier_->copy(slot->chunk);
    slot->done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(slot);
  }
  work_.notify_one();
}

Chunk* CopyPipeline::takeBack() {
  recycleTaken();
  if (inFlight_.empty()) return nullptr;
  Slot* slot = inFlight_.front();
  if (!workers_.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    parked_ = true;
    while (!slot->done || writing_) {
      if (queue_.empty()) {
        done_.wait(lock);
        continue;
      }
      // Waiting would leave a core idle: copy the next chunk meanwhile.
      Slot* next = queue_.front();
      queue_.pop_front();
      lock.unlock();
      copier_->copy(next->chunk);
      lock.lock();
      next->done = true;
    }
    parked_ = false;
  }
  inFlight_.pop_front();
  taken_ = slot;
  return &slot->chunk;
}

void CopyPipeline::work(RecordCopier& copier) {
  for (;;) {
    Slot* slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return; // what is left will not be taken back
      slot = queue_.front();
      queue_.pop_front();
    }
    copier.copy(slot->chunk);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      slot->done = true;
      // The oldest chunk's rows, from this core, while the caller waits.
      if (rows_ != nullptr && parked_ && !writing_ && slot->number == nextRows_ &&
          slot->chunk.rowsOnly() && !rows_->failed()) {
        writing_ = true;
        slot->chunk.rowsOut = true;
        lock.unlock();
        rows_->write(slot->chunk.rows.text());
        lock.lock();
        writing_ = false;
      }
    }
    done_.notify_all();
  }
}

} // namespace layoutcsv
