// Splitting pixel work over the machine's cores. One set of worker threads, made on first use
// and kept for the life of the program, serves every split loop: frames and effect passes come
// by the thousand, and a thread per band per frame would cost more than the pixels.
//
// A split call returns only once every one of its bands has ended, on whatever thread it ran.
// If bands throw, every band still runs to its end and the first exception is then rethrown
// to the caller. A band that itself splits work runs that inner work on its own thread, in
// band order, so the workers never wait on each other. Several threads may split at once.
#pragma once

#include <functional>

namespace fw {

// How many cores this process may run on: the cores its CPU affinity allows (a process started
// under taskset may have fewer than the machine), at least 1.
int UsableCores();

// How many threads split work runs on: the kept workers and the calling thread (at least 1).
int ParallelThreads();

// Runs band(0) .. band(n - 1), spread over the workers and the calling thread. Bands of one
// call may run at the same time; they must not write what another reads.
void ParallelBands(int n, const std::function<void(int band)>& band);

// Runs rows(first, last) over `bands` contiguous ranges that cover [0, count) exactly, as
// ParallelBands does. Every range but the last starts and ends on a multiple of `align` (2
// keeps the rows that share chroma samples together). Fewer ranges are made when there are
// fewer than `bands` groups of `align` rows; nothing runs when count <= 0.
void ParallelRows(int count, int bands, const std::function<void(int first, int last)>& rows,
                  int align = 1);

}  // namespace fw
