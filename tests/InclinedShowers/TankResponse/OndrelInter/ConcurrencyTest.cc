// SPDX-License-Identifier: BSD-3-Clause
#include "OndrelInterFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using OndrelInterTankResponseNS::TestAccess;
namespace fx = ondrelfixture;

// The PDF interpolates one trace bin per call and keeps no scratch state, so
// threads evaluating one model at once see exactly the serial numbers (and a
// ThreadSanitizer build sees no race).
TEST(OndrelInterConcurrency, ThreadsEvaluatingOneModelGetTheSerialResults)
{
  fx::DataSet data;
  const auto model = TestAccess::Build(data.GetBranch(false));

  struct Query {
    double signal;
    double theta;
    double r;
    unsigned long nmu;
  };
  std::vector<Query> queries;
  // The strides 23, 41, 43 and 10 mix the arguments so that neighbouring queries differ in all of
  // them. Muon numbers run from 1 to 10, so both the trace and the normal-law branch of the PDF
  // are used, and 0.17 · 42 = 7.14 lies past the last distance node, so the clamp is too.
  for (int i = 0; i < 400; ++i)
    queries.push_back(
        {0.05 + 0.37 * (i % 23), fx::Theta(0.35 * (i % 41)), fx::Radius(0.17 * (i % 43)), 1 + unsigned(i % 10)});
  std::vector<double> serial;
  for (const Query& q : queries)
    serial.push_back(model->PDF(q.signal, q.theta, q.r, q.nmu) + model->CDF(q.signal, q.theta, q.r, q.nmu) +
                     model->Mean(q.theta, q.r, q.nmu) + model->StDev(q.theta, q.r, q.nmu));

  const unsigned nThreads = 4;
  // Sized before any thread starts, so the outer vector does not reallocate and each thread
  // appends only to its own element.
  std::vector<std::vector<double>> results(nThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < nThreads; ++t)
    threads.emplace_back([&, t] {
      // Threads start at queries 0, 97, 194 and 291 and wrap around, so at a given time they tend
      // to evaluate different points.
      for (int round = 0; round < 5; ++round)
        for (std::size_t i = (t * 97) % queries.size(), n = 0; n < queries.size(); ++n, i = (i + 1) % queries.size()) {
          const Query& q = queries[i];
          const double value = model->PDF(q.signal, q.theta, q.r, q.nmu) + model->CDF(q.signal, q.theta, q.r, q.nmu) +
                               model->Mean(q.theta, q.r, q.nmu) + model->StDev(q.theta, q.r, q.nmu);
          // Only round 0 stores values. A later round appends a marker on a mismatch, which makes
          // the vector longer than 400 and trips the size check below.
          if (round == 0)
            results[t].push_back(value);
          else if (value != serial[i])
            results[t].push_back(-1e300);
        }
    });
  for (auto& thread : threads)
    thread.join();
  for (unsigned t = 0; t < nThreads; ++t) {
    ASSERT_EQ(results[t].size(), queries.size()) << "thread " << t << " saw a value change between rounds";
    for (std::size_t n = 0; n < queries.size(); ++n)
      EXPECT_EQ(results[t][n], serial[((t * 97) % queries.size() + n) % queries.size()]) << t << ", " << n;
  }
}

TEST(OndrelInterConcurrency, ConcurrentFirstRequestsShareOneConstruction)
{
  fx::DataSet data;
  const utl::Branch branch = data.GetBranch(false);
  const unsigned nThreads = 4;
  // One slot per thread, read only after the joins.
  std::vector<const OndrelInterTankResponseNS::TankResponse*> seen(nThreads, nullptr);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < nThreads; ++t)
    threads.emplace_back([&, t] { seen[t] = &OndrelInterTankResponseNS::TankResponse::GetInstance(branch); });
  for (auto& thread : threads)
    thread.join();
  for (unsigned t = 1; t < nThreads; ++t)
    EXPECT_EQ(seen[t], seen[0]);
}
