// Chunks of records copied on several threads and handed back in the order
// they were given: the reader fills a chunk and submits it, and takes the
// chunks back one by one, each copied, in input order. The caller's thread
// is one of the copying threads: it copies chunks while it waits for the
// oldest (with one thread, each as it is submitted).
//
// A worker that copies the oldest chunk while the caller waits for it, and
// finds nothing in it but rows, writes the rows itself through the output's
// LineWriter: the bytes go out from the core that made them, instead of
// crossing to the caller's. The caller is inside takeBack then, in no call
// of the library, and leaves it only once the write is over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "layoutcsv/record_copy.h"
#include "recio/text_unit.h"

namespace layoutcsv {

class CopyPipeline {
public:
  // `threads` copiers made by `makeCopier`; chunks enough to keep them busy.
  // `rows`: where the workers may write rows themselves (null: nowhere).
  CopyPipeline(int threads, const std::function<std::unique_ptr<RecordCopier>()>& makeCopier,
               recio::LineWriter* rows = nullptr);
  ~CopyPipeline();
  CopyPipeline(const CopyPipeline&) = delete;
  CopyPipeline& operator=(const CopyPipeline&) = delete;

  // An empty chunk to fill, or null when every chunk is in flight: take one
  // back first.
  Chunk* freeChunk();
  // A chunk from freeChunk, filled, goes to be copied.
  void submit(Chunk* chunk);
  // The oldest chunk submitted and not yet taken back, once copied (null
  // when none is in flight), its rows perhaps written already (rowsOut);
  // it is free again after the next call.
  Chunk* takeBack();

private:
  struct Slot {
    Chunk chunk;
    bool done = false;
    std::uint64_t number = 0; // in the order submitted
  };
  void work(RecordCopier& copier);
  // The workers told to stop and joined: at the pipeline's end, and when the
  // run ends inside the copy (the process exits, and no thread of ours may
  // still be running or waiting then).
  void stopWorkers();
  static void stopLivePipeline();
  static CopyPipeline* live_;

  std::unique_ptr<RecordCopier> copier_; // the caller's thread's
  std::vector<std::unique_ptr<Slot>> slots_;
  std::deque<Slot*> inFlight_; // in input order
  std::vector<Slot*> free_;
  std::uint64_t submitted_ = 0;
  Slot* filling_ = nullptr; // given by freeChunk, not yet submitted
  Slot* taken_ = nullptr;   // handed back, free at the next freeChunk or takeBack
  void recycleTaken();
  // The workers' side.
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Slot*> queue_;
  bool stopping_ = false;
  // Rows written by the workers: where, the chunk whose rows go out next
  // (every one before it is taken back), whether the caller waits inside
  // takeBack (the library is free), and whether a worker writes now.
  recio::LineWriter* rows_;
  std::uint64_t nextRows_ = 0;
  bool parked_ = false;
  bool writing_ = false;
  std::vector<std::thread> workers_;
};

} // namespace layoutcsv
