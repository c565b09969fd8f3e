// Global pose-graph optimisation: every link of the window is linearised at
// the current node poses, the system G X = B is built in 3 x 3 blocks (a
// column of blocks a node) and solved by sparse Cholesky factorisation in
// those blocks (the fill-reducing order and the elimination tree from
// CXSparse), and the node poses are updated until they settle.

#include "MapperInternal.h"

#include <suitesparse/cs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

const double DEG2 = 0.03490658503988659;
// CXSparse's fill-reducing ordering for Cholesky: minimum degree on A + A'.
const int AMD_ORDER = 1;

struct Work
{
  Pose *nodePoses = nullptr;
  int32_t *markers = nullptr;
  int32_t *mapIndex = nullptr;
  ~Work()
  {
    Sgfree(nodePoses);
    Sgfree(markers);
    Sgfree(mapIndex);
  }
};

// The inverse of a linearised link's covariance.
Matrix3 information(const PoseGauss &link)
{
  Matrix3 Q = link.cov;
  Matrix3Inverse(&Q);
  return Q;
}

// Nodes, rows or columns of the solve's pieces between two asks of the stop check.
const int ASK_EVERY = 64;
// Multiply-adds of a factorisation between two asks: the updates of a
// large factor land far apart in memory, at up to tens of ns each on a busy
// machine.
const long long FACTOR_WORK_PER_ASK = 1000000;
// Scans moved to their solved poses between two asks.
const int APPLY_EVERY = 512;

// Block columns or rows (of three unknowns) of the factorisation's pieces
// between two asks: as many unknowns as ASK_EVERY.
const int BLOCK_ASK_EVERY = ASK_EVERY / 3;

// Whether the stop is wanted at step k of a piece (asked every `every` steps).
bool stopAt(int k, int every, const std::function<bool()> &stopWanted)
{
  return k % every == every - 1 && stopWanted && stopWanted();
}

bool stopAt(int k, const std::function<bool()> &stopWanted)
{
  return stopAt(k, ASK_EVERY, stopWanted);
}

// A 3 x 3 block, row-major.
struct Block
{
  double m[9];
};

// The symmetric matrix of a solve in 3 x 3 blocks, one block column per
// node: the pattern (the fill-reducing order works on it) and the values.
struct BlockMatrix
{
  int n = 0;
  std::vector<int> p, i;
  std::unique_ptr<Block[]> x; // as many as i; made uninitialised, each block then written once
};

// The matrix of the linearised links between the free nodes 1 .. N - 1 in
// blocks (block k - 1 for node k): each link between free nodes gives a
// block in either node's column, each link its information to the
// diagonal. Between nodes `stopWanted` is asked now and then; false when
// the system is too large or the stop was wanted (`*stopped`).
bool buildBlocks(const LinkTable *lin, int N, BlockMatrix &B,
                 const std::function<bool()> &stopWanted, bool *stopped)
{
  long long nz = N - 1LL;
  for (int k = 1; k < N; ++k)
    for (int32_t r = 0; r < lin->nodes[k].count; ++r)
    {
      int m = lin->nodes[k].refs[r].other;
      if (m >= 1 && m != k)
        ++nz;
    }
  if (9 * nz > 0x7fffffffLL)
  {
    fprintf(stderr, "NetSparseSolve: system too large\n");
    return false;
  }
  B.n = N - 1;
  B.p.assign(static_cast<size_t>(N), 0);
  B.i.assign(static_cast<size_t>(nz), 0);
  B.x.reset(new (std::nothrow) Block[static_cast<size_t>(nz)]);
  if (B.x == nullptr)
  {
    perror("malloc");
    return false;
  }
  // A block of a column is its link's information, transposed (as a
  // column of unknowns takes the rows of the node's three).
  auto place = [&](int at, int row, const Matrix3 &q, double sign)
  {
    B.i[static_cast<size_t>(at)] = row;
    Block &b = B.x[static_cast<size_t>(at)];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        b.m[r * 3 + c] = sign * q.m[c * 3 + r];
  };
  int at = 0;
  for (int k = 1; k < N; ++k)
  {
    if (stopAt(k, stopWanted))
    {
      *stopped = true;
      return false;
    }
    const LinkNode &node = lin->nodes[k];
    Matrix3 diag = Matrix3Zero;
    int diagAt = -1;
    for (int32_t r = 0; r <= node.count; ++r)
    {
      const int m = r < node.count ? node.refs[r].other : N;
      if (diagAt < 0 && m > k)
        diagAt = at++;
      if (r == node.count)
        break;
      const Matrix3 Q = information(*node.refs[r].cell);
      Matrix3Add(&diag, &Q, &diag);
      if (m >= 1 && m != k)
        place(at++, m - 1, Q, -1);
    }
    place(diagAt, k - 1, diag, 1);
    B.p[static_cast<size_t>(k)] = at;
  }
  return true;
}

double *buildRhs(const LinkTable *lin, int N, const std::function<bool()> &stopWanted,
                 bool *stopped)
{
  double *B = static_cast<double *>(Sgcalloc(static_cast<size_t>(3 * (N - 1)), sizeof(double)));
  if (B == nullptr)
  {
    perror("Sgmalloc");
    return nullptr;
  }
  for (int k = 1; k < N; ++k)
  {
    if (stopAt(k, stopWanted))
    {
      *stopped = true;
      Sgfree(B);
      return nullptr;
    }
    const LinkNode &node = lin->nodes[k];
    for (int32_t r = 0; r < node.count; ++r)
    {
      int m = node.refs[r].other;
      const PoseGauss &link = *node.refs[r].cell;
      Matrix3 Q = information(link);
      double v[3] = {link.pose.x, link.pose.y, link.pose.th};
      double qr[3];
      for (int e = 0; e < 3; ++e)
        qr[e] = Q.m[e * 3] * v[0] + Q.m[e * 3 + 1] * v[1] + Q.m[e * 3 + 2] * v[2];
      // The link (m, k) pulls k one way (row k) and m the other (column k).
      double sign = m < k ? 1 : -1;
      for (int e = 0; e < 3; ++e)
        B[3 * (k - 1) + e] += sign * qr[e];
    }
  }
  return B;
}

// The symbolic step of a factorisation (the fill-reducing order, the
// elimination tree and the column counts) of one pattern. The step
// depends on the pattern alone.
struct SymbolicJob
{
  std::vector<int> p, i;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  cs_dis *S = nullptr;
  ~SymbolicJob() { cs_di_sfree(S); }
  void run()
  {
    cs_di A;
    A.nzmax = static_cast<int>(i.size());
    A.m = A.n = static_cast<int>(p.size()) - 1;
    A.p = p.data();
    A.i = i.data();
    A.x = nullptr;
    A.nz = -1;
    cs_dis *made = cs_di_schol(AMD_ORDER, &A);
    std::lock_guard<std::mutex> lock(mutex);
    S = made;
    done = true;
    finished.notify_all();
  }
};

// Block columns from which the symbolic step runs on a thread of its own
// while the caller asks its stop check: the order of a graph of many
// thousands of scans takes tens of ms in one piece.
const int THREADED_COLUMNS = 500;
// How long the caller waits for that thread between two asks.
const std::chrono::milliseconds SYMBOLIC_ASK_EVERY(10);

// The symbolic step with the pattern it was made for. The iterations of a
// round solve systems of one pattern most of the time: made once, the
// solves come out the same to the bit.
struct Symbolic
{
  std::shared_ptr<SymbolicJob> job;
  PendingOrder *pending = nullptr; // not owned
  bool fits(const cs_di *A) const
  {
    const int n = A->n;
    return job != nullptr && job->S != nullptr && static_cast<int>(job->p.size()) == n + 1 &&
           static_cast<int>(job->i.size()) == A->p[n] &&
           std::equal(job->p.begin(), job->p.end(), A->p) &&
           std::equal(job->i.begin(), job->i.end(), A->i);
  }
  // The step for A: the one kept when A has its pattern, else made anew.
  // Null when it cannot be made or the stop was wanted (`*stopped`): a
  // step given up ends on its thread, which is left in `pending` (joined
  // here without one).
  const cs_dis *of(const cs_di *A, const std::function<bool()> &stopWanted, bool *stopped)
  {
    if (fits(A))
      return job->S;
    job = std::make_shared<SymbolicJob>();
    job->p.assign(A->p, A->p + A->n + 1);
    job->i.assign(A->i, A->i + A->p[A->n]);
    if (!stopWanted || A->n < THREADED_COLUMNS)
    {
      if (stopWanted && stopWanted())
      {
        *stopped = true;
        job.reset();
        return nullptr;
      }
      job->run();
      return job->S;
    }
    std::shared_ptr<SymbolicJob> running = job;
    std::thread thread;
    try
    {
      thread = std::thread([running] { running->run(); });
    }
    catch (const std::system_error &)
    {
      job->run(); // no thread to be had: made here in one piece
      return job->S;
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    while (!job->done)
    {
      lock.unlock();
      const bool stop = stopWanted();
      lock.lock();
      if (stop)
      {
        lock.unlock();
        if (pending != nullptr)
        {
          pending->join();
          pending->thread = std::move(thread);
        }
        else
          thread.join();
        job.reset();
        *stopped = true;
        return nullptr;
      }
      job->finished.wait_for(lock, SYMBOLIC_ASK_EVERY, [this] { return job->done; });
    }
    lock.unlock();
    thread.join();
    return job->S;
  }
};

// The pattern of B as CXSparse takes it (no values; B must outlive it).
cs_di patternOf(BlockMatrix &B)
{
  cs_di A;
  A.nzmax = static_cast<int>(B.i.size());
  A.m = A.n = B.n;
  A.p = B.p.data();
  A.i = B.i.data();
  A.x = nullptr;
  A.nz = -1;
  return A;
}

// C = the upper triangle of P B P' (pinv the inverse of P), a block moved
// below the diagonal taken transposed; between block columns `stopWanted`
// is asked now and then. False when memory runs out or the stop was wanted
// (`*stopped`).
bool permuteUpper(const BlockMatrix &B, const int *pinv, BlockMatrix &C,
                  const std::function<bool()> &stopWanted, bool *stopped)
{
  const int n = B.n;
  C.n = n;
  std::vector<int> w(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    for (int q = B.p[static_cast<size_t>(j)]; q < B.p[static_cast<size_t>(j) + 1]; ++q)
      if (B.i[static_cast<size_t>(q)] <= j)
        ++w[static_cast<size_t>(std::max(pinv[B.i[static_cast<size_t>(q)]], pinv[j]))];
  C.p.assign(static_cast<size_t>(n) + 1, 0);
  int nz = 0;
  for (int j = 0; j < n; ++j)
  {
    C.p[static_cast<size_t>(j)] = nz;
    nz += w[static_cast<size_t>(j)];
    w[static_cast<size_t>(j)] = C.p[static_cast<size_t>(j)];
  }
  C.p[static_cast<size_t>(n)] = nz;
  C.i.assign(static_cast<size_t>(nz), 0);
  C.x.reset(new (std::nothrow) Block[static_cast<size_t>(nz)]);
  if (C.x == nullptr)
    return false;
  for (int j = 0; j < n; ++j)
  {
    if (stopAt(j, BLOCK_ASK_EVERY, stopWanted))
    {
      *stopped = true;
      return false;
    }
    const int j2 = pinv[j];
    for (int q = B.p[static_cast<size_t>(j)]; q < B.p[static_cast<size_t>(j) + 1]; ++q)
    {
      const int i = B.i[static_cast<size_t>(q)];
      if (i > j)
        continue;
      const int i2 = pinv[i];
      const int to = w[static_cast<size_t>(std::max(i2, j2))]++;
      C.i[static_cast<size_t>(to)] = std::min(i2, j2);
      const Block &b = B.x[static_cast<size_t>(q)];
      Block &c = C.x[static_cast<size_t>(to)];
      if (i2 <= j2)
        c = b;
      else
        for (int r = 0; r < 3; ++r)
          for (int s = 0; s < 3; ++s)
            c.m[r * 3 + s] = b.m[s * 3 + r];
    }
  }
  return true;
}

// a -= b c
void subtractProduct(Block &a, const Block &b, const Block &c)
{
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      a.m[r * 3 + s] -=
          b.m[r * 3] * c.m[s] + b.m[r * 3 + 1] * c.m[3 + s] + b.m[r * 3 + 2] * c.m[6 + s];
}

// a -= b' b
void subtractGram(Block &a, const Block &b)
{
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      a.m[r * 3 + s] -= b.m[r] * b.m[s] + b.m[3 + r] * b.m[3 + s] + b.m[6 + r] * b.m[6 + s];
}

// The lower Cholesky factor of a symmetric block; false when it is not
// positive definite.
bool factorBlock(const Block &a, Block &l)
{
  l = Block{};
  for (int r = 0; r < 3; ++r)
  {
    for (int s = 0; s < r; ++s)
    {
      double v = a.m[r * 3 + s];
      for (int t = 0; t < s; ++t)
        v -= l.m[r * 3 + t] * l.m[s * 3 + t];
      l.m[r * 3 + s] = v / l.m[s * 3 + s];
    }
    double d = a.m[r * 3 + r];
    for (int t = 0; t < r; ++t)
      d -= l.m[r * 3 + t] * l.m[r * 3 + t];
    if (!(d > 0))
      return false;
    l.m[r * 3 + r] = sqrt(d);
  }
  return true;
}

// v = l^-1 v for a lower triangular l, on each of the `columns` columns of
// v (3 rows, `stride` apart).
void lowerSolve(const Block &l, double *v, int columns, int stride)
{
  for (int c = 0; c < columns; ++c)
  {
    double *x = v + c;
    x[0] = x[0] / l.m[0];
    x[stride] = (x[stride] - l.m[3] * x[0]) / l.m[4];
    x[2 * stride] = (x[2 * stride] - l.m[6] * x[0] - l.m[7] * x[stride]) / l.m[8];
  }
}

// v = l'^-1 v for a lower triangular l (one column of 3).
void upperSolve(const Block &l, double *x)
{
  x[2] = x[2] / l.m[8];
  x[1] = (x[1] - l.m[7] * x[2]) / l.m[4];
  x[0] = (x[0] - l.m[3] * x[1] - l.m[6] * x[2]) / l.m[0];
}

// The block Cholesky factor L of C (the permuted upper triangle, A = P' L
// L' P with the order of S), a block row at a time; L's block column i
// starts with its diagonal block. Between rows `stopWanted` is asked now and
// then. False when C is not positive definite or the stop was wanted
// (`*stopped`).
bool blockFactor(const BlockMatrix &C, const cs_dis *S, BlockMatrix &L,
                 const std::function<bool()> &stopWanted, bool *stopped)
{
  const int n = C.n;
  const int *cp = S->cp, *parent = S->parent;
  L.n = n;
  L.p.assign(cp, cp + n + 1);
  L.i.assign(static_cast<size_t>(cp[n]), 0);
  L.x.reset(new (std::nothrow) Block[static_cast<size_t>(cp[n])]);
  if (L.x == nullptr)
    return false;
  std::vector<int> work(2 * static_cast<size_t>(n));
  int *c = work.data(), *stack = c + n;
  std::vector<Block> x(static_cast<size_t>(n), Block{});
  for (int k = 0; k < n; ++k)
    c[k] = cp[k];
  cs_di pattern;
  pattern.nzmax = static_cast<int>(C.i.size());
  pattern.m = pattern.n = n;
  pattern.p = const_cast<int *>(C.p.data());
  pattern.i = const_cast<int *>(C.i.data());
  pattern.x = nullptr;
  pattern.nz = -1;
  // The last rows of a large factor are far denser than the first: the
  // stop is asked after so much work too (within a row as well).
  long long sinceAsk = 0;
  auto stopNow = [&]()
  {
    sinceAsk = 0;
    return stopWanted && stopWanted();
  };
  for (int k = 0; k < n; ++k)
  {
    if ((sinceAsk > FACTOR_WORK_PER_ASK || k % BLOCK_ASK_EVERY == BLOCK_ASK_EVERY - 1) && stopNow())
    {
      *stopped = true;
      return false;
    }
    // The pattern of block row k of L, then its blocks by a triangular solve.
    int top = cs_di_ereach(&pattern, k, parent, stack, c);
    x[static_cast<size_t>(k)] = Block{};
    for (int q = C.p[static_cast<size_t>(k)]; q < C.p[static_cast<size_t>(k) + 1]; ++q)
      x[static_cast<size_t>(C.i[static_cast<size_t>(q)])] = C.x[static_cast<size_t>(q)];
    Block d = x[static_cast<size_t>(k)];
    x[static_cast<size_t>(k)] = Block{};
    for (; top < n; ++top)
    {
      if (sinceAsk > FACTOR_WORK_PER_ASK && stopNow())
      {
        *stopped = true;
        return false;
      }
      const int i = stack[top];
      Block y = x[static_cast<size_t>(i)];
      x[static_cast<size_t>(i)] = Block{};
      lowerSolve(L.x[static_cast<size_t>(L.p[static_cast<size_t>(i)])], y.m, 3, 3);
      sinceAsk += 27 * (c[i] - L.p[static_cast<size_t>(i)]);
      for (int q = L.p[static_cast<size_t>(i)] + 1; q < c[i]; ++q)
        subtractProduct(x[static_cast<size_t>(L.i[static_cast<size_t>(q)])],
                        L.x[static_cast<size_t>(q)], y);
      subtractGram(d, y);
      const int q = c[i]++;
      L.i[static_cast<size_t>(q)] = k;
      Block &lki = L.x[static_cast<size_t>(q)];
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s)
          lki.m[r * 3 + s] = y.m[s * 3 + r];
    }
    const int q = c[k]++;
    L.i[static_cast<size_t>(q)] = k;
    if (!factorBlock(d, L.x[static_cast<size_t>(q)]))
      return false;
  }
  return true;
}

// x = B \ b (b overwritten, three unknowns a block) for a symmetric
// positive definite B (both triangles), factorised in 3 x 3 blocks in the
// order of the blocks' pattern; false when it cannot be solved or the stop
// was wanted (`*stopped`). B is freed once permuted: the factor of a large
// graph then takes the room the matrix held.
bool choleskySolve(BlockMatrix &B, double *b, Symbolic &symbolic,
                   const std::function<bool()> &stopWanted, bool *stopped)
{
  *stopped = false;
  if (b == nullptr || B.n < 1)
    return false;
  const int n = B.n;
  cs_di pattern = patternOf(B);
  const cs_dis *S = symbolic.of(&pattern, stopWanted, stopped);
  if (S == nullptr || S->pinv == nullptr)
    return false;
  if (stopWanted && stopWanted())
  {
    *stopped = true;
    return false;
  }
  BlockMatrix C, L;
  if (!permuteUpper(B, S->pinv, C, stopWanted, stopped))
    return false;
  B = BlockMatrix();
  if (!blockFactor(C, S, L, stopWanted, stopped))
    return false;
  C = BlockMatrix();
  std::vector<double> x(3 * static_cast<size_t>(n));
  for (int k = 0; k < n; ++k)
    for (int e = 0; e < 3; ++e)
      x[3 * static_cast<size_t>(S->pinv[k]) + e] = b[3 * k + e];
  // The triangular solves of a large factor take a while.
  for (int j = 0; j < n; ++j)
  {
    if (stopAt(j, BLOCK_ASK_EVERY, stopWanted))
    {
      *stopped = true;
      return false;
    }
    double *xj = x.data() + 3 * j;
    lowerSolve(L.x[static_cast<size_t>(L.p[static_cast<size_t>(j)])], xj, 1, 1);
    for (int q = L.p[static_cast<size_t>(j)] + 1; q < L.p[static_cast<size_t>(j) + 1]; ++q)
    {
      const Block &l = L.x[static_cast<size_t>(q)];
      double *xr = x.data() + 3 * L.i[static_cast<size_t>(q)];
      for (int r = 0; r < 3; ++r)
        xr[r] -= l.m[r * 3] * xj[0] + l.m[r * 3 + 1] * xj[1] + l.m[r * 3 + 2] * xj[2];
    }
  }
  for (int j = n - 1; j >= 0; --j)
  {
    if (stopAt(n - 1 - j, BLOCK_ASK_EVERY, stopWanted))
    {
      *stopped = true;
      return false;
    }
    double *xj = x.data() + 3 * j;
    for (int q = L.p[static_cast<size_t>(j)] + 1; q < L.p[static_cast<size_t>(j) + 1]; ++q)
    {
      const Block &l = L.x[static_cast<size_t>(q)];
      const double *xr = x.data() + 3 * L.i[static_cast<size_t>(q)];
      for (int s = 0; s < 3; ++s)
        xj[s] -= l.m[s] * xr[0] + l.m[3 + s] * xr[1] + l.m[6 + s] * xr[2];
    }
    upperSolve(L.x[static_cast<size_t>(L.p[static_cast<size_t>(j)])], xj);
  }
  for (int k = 0; k < n; ++k)
    for (int e = 0; e < 3; ++e)
      b[3 * k + e] = x[3 * static_cast<size_t>(S->pinv[k]) + e];
  return true;
}

bool updatePoses(Pose *nodePoses, int first, int end, const int32_t *mapIndex, const double *X)
{
  double maxMove = 0, maxTurn = 0;
  for (int s = first; s < end; ++s)
  {
    int k = mapIndex[s];
    if (k <= 0)
      continue;
    Pose &P = nodePoses[s];
    Matrix3 H = {{1, 0, P.y, 0, 1, -P.x, 0, 0, 1}};
    Matrix3Inverse(&H);
    const double *x = X + 3 * (k - 1);
    double d[3];
    for (int e = 0; e < 3; ++e)
      d[e] = H.m[e * 3] * x[0] + H.m[e * 3 + 1] * x[1] + H.m[e * 3 + 2] * x[2];
    P.x -= d[0];
    P.y -= d[1];
    P.th = NormAngle(P.th - d[2]);
    maxMove = std::max(maxMove, hypot(d[0], d[1]));
    maxTurn = std::max(maxTurn, fabs(d[2]));
  }
  return maxMove > 200 || maxTurn > DEG2;
}

} // namespace

void LinkLinearize(const Pose *A, const Pose *B, const PoseGauss *link, PoseGauss *out)
{
  if (A == nullptr || B == nullptr || link == nullptr || out == nullptr)
    return;
  double c = cos(A->th), s = sin(A->th);
  Matrix3 R = {{c, -s, 0, s, c, 0, 0, 0, 1}};
  Matrix3 HB = {{1, 0, B->y, 0, 1, -B->x, 0, 0, 1}};
  Matrix3 M;
  Matrix3Mul(&HB, &R, &M);
  double dx = c * (B->x - A->x) + s * (B->y - A->y);
  double dy = -s * (B->x - A->x) + c * (B->y - A->y);
  double e[3] = {dx - link->pose.x, dy - link->pose.y, NormAngle(B->th - A->th - link->pose.th)};
  PoseGauss r;
  r.pose.x = M.m[0] * e[0] + M.m[1] * e[1] + M.m[2] * e[2];
  r.pose.y = M.m[3] * e[0] + M.m[4] * e[1] + M.m[5] * e[2];
  r.pose.th = M.m[6] * e[0] + M.m[7] * e[1] + M.m[8] * e[2];
  Matrix3 Mt = {{M.m[0], M.m[3], M.m[6], M.m[1], M.m[4], M.m[7], M.m[2], M.m[5], M.m[8]}};
  Matrix3 tmp;
  Matrix3Mul(&M, &link->cov, &tmp);
  Matrix3Mul(&tmp, &Mt, &r.cov);
  Matrix3Symmetrize(&r.cov);
  *out = r;
}

namespace
{
// NetLinearize, asking `stopWanted` every few nodes; false with `*stopped`
// when the stop was wanted.
bool linearize(const Pose *nodePoses, const LinkTable *table, int first, int end,
               const int32_t *mapIndex, LinkTable *linTable,
               const std::function<bool()> &stopWanted, bool *stopped)
{
  *stopped = false;
  if (nodePoses == nullptr || table == nullptr || mapIndex == nullptr || linTable == nullptr)
    return false;
  sg::Buffer<int32_t> nodeScan;
  if (!nodeScan.reserve(static_cast<size_t>(table->n) + 1))
  {
    perror("Sgcalloc");
    return false;
  }
  nodeScan.resize(static_cast<size_t>(table->n));
  std::fill(nodeScan.data(), nodeScan.data() + nodeScan.size(), -1);
  for (int s = first; s < end; ++s)
    if (mapIndex[s] >= 0 && mapIndex[s] < table->n && nodeScan[mapIndex[s]] < 0)
      nodeScan[mapIndex[s]] = s;
  for (int hi = 0; hi < table->n; ++hi)
  {
    if (stopAt(hi, stopWanted))
    {
      *stopped = true;
      return false;
    }
    const LinkNode &node = table->nodes[hi];
    for (int32_t k = 0; k < node.count; ++k)
    {
      int lo = node.refs[k].other;
      if (lo >= hi)
        break;
      int a = nodeScan[lo], b = nodeScan[hi];
      if (a < 0 || b < 0)
        continue;
      PoseGauss *cell = LinkTableGet(linTable, hi, lo);
      if (cell == nullptr)
      {
        cell = static_cast<PoseGauss *>(Sgcalloc(1, sizeof(PoseGauss)));
        if (cell == nullptr || !LinkTablePut(linTable, hi, lo, cell))
        {
          perror("Sgcalloc");
          return false;
        }
      }
      LinkLinearize(&nodePoses[a], &nodePoses[b], node.refs[k].cell, cell);
    }
  }
  return true;
}
} // namespace

bool NetLinearize(const Pose *nodePoses, const LinkTable *table, int first, int end,
                  const int32_t *mapIndex, LinkTable *linTable)
{
  bool stopped = false;
  return linearize(nodePoses, table, first, end, mapIndex, linTable, {}, &stopped);
}

namespace
{
bool sparseSolve(Pose *nodePoses, int first, int end, const int32_t *mapIndex,
                 const LinkTable *linTable, bool *changed, Symbolic &symbolic,
                 const std::function<bool()> &stopWanted = {}, bool *stopped = nullptr)
{
  bool stop = false;
  bool moved = false;
  int N = 0;
  for (int s = first; s < end; ++s)
    N = std::max(N, mapIndex[s] + 1);
  if (linTable != nullptr)
    N = std::min(N, static_cast<int>(linTable->n));
  if (N <= 1 || linTable == nullptr || nodePoses == nullptr)
  {
    if (changed != nullptr)
      *changed = false;
    return true;
  }
  if (N > 50)
    printf("Solving large sparse system for %d poses.\n", N);
  BlockMatrix G;
  const bool built = buildBlocks(linTable, N, G, stopWanted, &stop);
  double *X = built ? buildRhs(linTable, N, stopWanted, &stop) : nullptr;
  if (X == nullptr)
  {
    if (changed != nullptr)
      *changed = false;
    if (stopped != nullptr)
      *stopped = stop;
    return stop;
  }
  if (!choleskySolve(G, X, symbolic, stopWanted, &stop))
  {
    if (!stop)
      fprintf(stderr, "Sparse Cholesky solver failed!\n");
  }
  else
    moved = updatePoses(nodePoses, first, end, mapIndex, X);
  Sgfree(X);
  if (changed != nullptr)
    *changed = moved;
  if (stopped != nullptr)
    *stopped = stop;
  return true;
}
} // namespace

bool NetSparseSolve(Pose *nodePoses, int first, int end, const int32_t *mapIndex,
                    const LinkTable *linTable, bool *changed)
{
  Symbolic symbolic;
  return sparseSolve(nodePoses, first, end, mapIndex, linTable, changed, symbolic);
}

bool sg::sparseSolveAsking(Pose *nodePoses, int first, int end, const int32_t *mapIndex,
                           const LinkTable *linTable, bool *changed,
                           const std::function<bool()> &stopWanted, bool *stopped,
                           PendingOrder *pending)
{
  if (pending != nullptr)
    pending->join();
  Symbolic symbolic;
  symbolic.pending = pending;
  *stopped = false;
  return sparseSolve(nodePoses, first, end, mapIndex, linTable, changed, symbolic, stopWanted,
                     stopped);
}

void NetApplyNodes(Scan **scans, int first, int end, const Pose *nodePoses, const int32_t *markers)
{
  NetApplyNodes(scans, first, end, first, nodePoses, markers);
}

void NetApplyNodes(Scan **scans, int from, int end, int first, const Pose *nodePoses,
                   const int32_t *markers)
{
  if (scans == nullptr || nodePoses == nullptr || markers == nullptr)
    return;
  for (int i = from; i < end; ++i)
  {
    int marker = markers[i];
    if (marker == -2 || scans[i] == nullptr)
      continue;
    Pose target;
    const Scan *base = marker >= 0 ? scans[marker] : scans[first];
    PoseAdd(&base->pose.pose, &nodePoses[i], &target);
    Scan *s = scans[i];
    ScanShift(s, target.x - s->pose.pose.x, target.y - s->pose.pose.y);
    ScanRotateAbout(s, target.th - s->pose.pose.th, s->pose.pose.x, s->pose.pose.y);
  }
}

namespace
{

// A round from the third on is run only while the last one moved more than
// this share of the links' pairs against each other as far as makes a
// failed match of the pair stale: else it would match again a few pairs
// in a thousand links and gain a few links in ten thousand, at the cost of
// walking every pair of the window, pruning the links and solving the
// graph once more.
const double ROUND_MOVED_SHARE = 0.01;

} // namespace

bool sg::linksMoved(const LinkTable *table, int first, int end, const int32_t *mapIndex,
                    const Pose *before, const Pose *after)
{
  std::vector<int32_t> nodeScan(static_cast<size_t>(table->n), -1);
  for (int s = first; s < end; ++s)
    if (mapIndex[s] >= 0 && mapIndex[s] < table->n && nodeScan[mapIndex[s]] < 0)
      nodeScan[mapIndex[s]] = s;
  long links = 0, moved = 0;
  for (int hi = 0; hi < table->n; ++hi)
  {
    const LinkNode &node = table->nodes[hi];
    for (int32_t k = 0; k < node.count && node.refs[k].other < hi; ++k)
    {
      const int a = nodeScan[node.refs[k].other], b = nodeScan[hi];
      if (a < 0 || b < 0)
        continue;
      Pose was, is;
      PoseDiff(&before[a - first], &before[b - first], &was);
      PoseDiff(&after[a], &after[b], &is);
      ++links;
      if (hypot(is.x - was.x, is.y - was.y) >= MATCH_STALE_DISTANCE ||
          fabs(NormAngle(is.th - was.th)) >= MATCH_STALE_TURN)
        ++moved;
    }
  }
  return moved > ROUND_MOVED_SHARE * links;
}

bool NetOptimize(MapperHandle *mapper, int rounds, int iterations, bool cachedOnly, bool refresh)
{
  if (mapper == nullptr)
    return false;
  if (mapper->pendingOrder != nullptr)
    mapper->pendingOrder->join();
  NetRenumber(mapper);
  const int first = mapper->firstActive;
  int end = mapper->activeEnd;
  while (end > first && mapper->mapIndex[end - 1] <= 0)
    --end;
  if (end <= first)
    return true;
  mapper->activeEnd = end;
  const int N = mapper->mapIndex[end - 1] + 1;
  const int limit = std::max(mapper->optEnd, end);

  // Per-scan work arrays; only the window [first, limit) is touched.
  Work w;
  w.nodePoses = static_cast<Pose *>(Sgmalloc(static_cast<size_t>(limit) * sizeof(Pose)));
  w.markers = static_cast<int32_t *>(Sgmalloc(static_cast<size_t>(limit) * sizeof(int32_t)));
  w.mapIndex = static_cast<int32_t *>(Sgmalloc(static_cast<size_t>(limit) * sizeof(int32_t)));
  if (w.nodePoses == nullptr || w.markers == nullptr || w.mapIndex == nullptr)
    return true;

  bool result = true;
  bool changed = true;
  for (int round = 0; round < rounds && changed; ++round)
  {
    if (MapperStopWanted(mapper))
      return false;
    changed = false;
    LinkTable *table = LinkTableNew(N);
    if (table == nullptr)
    {
      result = false;
      continue;
    }
    memcpy(w.mapIndex + first, mapper->mapIndex + first,
           static_cast<size_t>(limit - first) * sizeof(int32_t));
    NetInitNodes(mapper->scans, first, end, w.mapIndex, w.nodePoses, w.markers);
    // Where the round starts, when a third round or a later one may follow.
    std::vector<Pose> startPoses;
    if (round >= 1 && round + 1 < rounds)
      startPoses.assign(w.nodePoses + first, w.nodePoses + end);
    // Asked between the steps too: each takes long on a large graph.
    bool ok = NetAddOdoAndMatchLinks(mapper, table, w.mapIndex, cachedOnly);
    ok =
        ok && !MapperStopWanted(mapper) && NetAddReflectorLinks(mapper, table, w.mapIndex, refresh);
    ok = ok && !MapperStopWanted(mapper) && NetPruneLinks(mapper, table, N, w.mapIndex);
    for (int s = first + 1; s < end; ++s)
      if (w.mapIndex[s] == 0)
        w.mapIndex[s] = -1;
    if (MapperStopWanted(mapper))
    {
      LinkTableFree(table, N);
      return false;
    }
    if (ok)
    {
      const std::function<bool()> stopWanted = [mapper] { return MapperStopWanted(mapper); };
      ok = sg::fixStrongLinksAsking(table, first, end, w.mapIndex, w.nodePoses, w.markers,
                                    stopWanted);
      ok = ok && !MapperStopWanted(mapper) &&
           NetAddGuidanceLinks(mapper, table, w.mapIndex, refresh);
      ok = ok && !MapperStopWanted(mapper) && NetAddMainDirLinks(mapper, table, w.mapIndex);
      if (MapperStopWanted(mapper))
      {
        LinkTableFree(table, N);
        return false;
      }
    }
    result = ok;
    LinkTable *linear = nullptr; // the linearised links of the last solve
    int linearCount = 0;
    if (ok)
    {
      int M = 1;
      for (int s = end - 1; s > first; --s)
        if (w.mapIndex[s] >= 0)
        {
          M = w.mapIndex[s] + 1;
          break;
        }
      LinkTable *lin = LinkTableNew(M);
      bool more = lin != nullptr;
      Symbolic symbolic;
      symbolic.pending = mapper->pendingOrder;
      for (int it = 0; it < iterations && more; ++it)
      {
        if (it > 0 && MapperStopWanted(mapper))
          break;
        // Given up in the linearisation or the solve, the round leaves
        // the poses as they were.
        const std::function<bool()> stopWanted = [mapper] { return MapperStopWanted(mapper); };
        bool stopped = false;
        if (!linearize(w.nodePoses, table, first, end, w.mapIndex, lin, stopWanted, &stopped) &&
            !stopped)
          break;
        if (stopped || MapperStopWanted(mapper))
        {
          LinkTableFree(lin, M);
          LinkTableFree(table, N);
          return false;
        }
        bool moved = false;
        result = sparseSolve(w.nodePoses, first, end, w.mapIndex, lin, &moved, symbolic, stopWanted,
                             &stopped);
        if (stopped)
        {
          LinkTableFree(lin, M);
          LinkTableFree(table, N);
          return false;
        }
        if (it == 0)
          changed = moved;
        more = moved;
      }
      linear = lin;
      linearCount = M;
      if (changed && !startPoses.empty())
        changed = sg::linksMoved(table, first, end, w.mapIndex, startPoses.data(), w.nodePoses);
    }
    // The poses of a finished solve are applied whole, and the tables of a
    // large graph take a while to free. The check is asked between these
    // pieces all the same, so that a pause holds there; a stop is taken at
    // the next round, or by the caller.
    for (int a = first; a < end; a += APPLY_EVERY)
    {
      MapperStopWanted(mapper);
      NetApplyNodes(mapper->scans, a, std::min(end, a + APPLY_EVERY), first, w.nodePoses,
                    w.markers);
    }
    MapperStopWanted(mapper);
    LinkTableFree(linear, linearCount);
    MapperStopWanted(mapper);
    LinkTableFree(table, N);
  }
  return result;
}
