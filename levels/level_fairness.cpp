#include "levels/level_fairness.h"

#include <algorithm>
#include <cmath>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#endif
#include <limits>
#include <map>

#include "levels/board_figures.h"
#include "levels/exact_play.h"
#include "levels/level_check.h"
#include "levels/level_loader.h"
#include "levels/white_search.h"

namespace lt {

namespace {

// A rate as the player reads it: whole percent (the margins are points, not tenths).

// How much of the work each kind of step is, in rounds played or about as dear.
constexpr double kBeforeTheRounds = 0.05;  // the board, the interface, the nearest board, the leaves
constexpr double kSeedCost = 1.2;          // a strong round, with the search's answers
constexpr double kBoardCost = 0.1;         // a board the strong white works out ahead
constexpr size_t kListsAStep = 1;          // lists the search for the best fixed order tries in a step
constexpr size_t kLeavesAStep = 250;       // end states read for the strong white's boards in a step
// What the first step of a phase is taken to cost: as much as the dearest steps on the page.
constexpr std::chrono::microseconds kFirstStepGuess{20000};

}  // namespace

std::string FairnessText::Say(Language language) const {
    std::string text = lt::Say(language, key);
    for (const auto& [field, value] : fields) text = Fill(text, {{field, value}});
    return text;
}

std::string FairnessProblem::Line() const { return field.empty() ? message : field + ": " + message; }

double RateMargin(double rate, int rounds) {
    if (rounds <= 0) return 0.0;
    return 1.96 * std::sqrt(std::max(rate * (1.0 - rate), 0.0) / rounds);
}

double WilsonMargin(int hits, int rounds) {
    if (rounds <= 0) return 1.0;
    constexpr double z = 1.96;
    const double n = static_cast<double>(rounds);
    const double p = static_cast<double>(std::clamp(hits, 0, rounds)) / n;
    const double d = 1.0 + z * z / n;
    const double centre = (p + z * z / (2.0 * n)) / d;
    const double half = z * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n)) / d;
    return std::max(p - (centre - half), centre + half - p);
}

bool SeedsSettled(const PlayStats& stats, double margin) {
    return stats.rounds > 0 && WilsonMargin(stats.wins, stats.rounds) <= margin && WilsonMargin(stats.draws, stats.rounds) <= margin;
}

int FairnessThreads() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
#endif
}

// What the threads of a phase share: the next round or chunk to take, and what was played.
struct FairnessCheck::Shared {
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};  // rounds or seeds played
    std::atomic<bool> stop{false};
    size_t count = 0;                      // rounds or chunks in all
    std::vector<EndStates::Played> played;  // by end state
#ifndef __EMSCRIPTEN__
    std::mutex mutex;
    std::condition_variable changed;  // a round or a chunk was played
#endif
    std::vector<std::optional<StrongRun>> chunks;  // by chunk
    std::vector<std::string> chunkProblems;
    size_t settled = 0;                                   // chunks added up, in order
    std::atomic<size_t> stopAt{std::numeric_limits<size_t>::max()};  // chunks from here are not needed
    PlayStats sofar;                                      // of the chunks added up
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> threads;
#endif
};

namespace {

// The page has one thread: nothing to lock there, nor to wait for.
#ifndef __EMSCRIPTEN__
using SharedLock = std::unique_lock<std::mutex>;
#else
struct SharedLock {};
#endif

}  // namespace

// A chunk of seeds under way: its own copy of the search.
struct FairnessCheck::Chunk {
    size_t index = 0;
    int next = 0;  // its next seed
    std::unique_ptr<WhiteSearch> search;
    StrongRun run;
};

FairnessCheck::FairnessCheck(const LevelData& level, FairnessOptions options) : options_(std::move(options)), level_(level) {
    Begin();
}

FairnessCheck::FairnessCheck(const std::string& levelText, const std::string& file, FairnessOptions options)
    : options_(std::move(options)) {
    LevelLoad load = ParseLevel(levelText, file);
    if (load.error) {
        report_.problems.push_back({load.error->field, load.error->message});
        progress_ = 1.0f;
        return;
    }
    level_ = std::move(load.level);
    Begin();
}

FairnessCheck::~FairnessCheck() { StopHelpers(); }

namespace {

template <typename Shared>
SharedLock Lock(Shared& shared) {
#ifndef __EMSCRIPTEN__
    return SharedLock(shared.mutex);
#else
    (void)shared;
    return {};
#endif
}

template <typename Shared>
void Notify(Shared& shared) {
#ifndef __EMSCRIPTEN__
    shared.changed.notify_all();
#else
    (void)shared;
#endif
}

// A short wait for the helpers, so that a cancel is still seen soon.
template <typename Shared, typename Done>
void AwaitHelpers(Shared& shared, SharedLock& lock, Done done) {
#ifndef __EMSCRIPTEN__
    shared.changed.wait_for(lock, std::chrono::milliseconds(2), done);
#else
    (void)shared, (void)lock, (void)done;
#endif
}

}  // namespace

#ifndef __EMSCRIPTEN__
void FairnessCheck::StartHelpers(void (*work)(FairnessCheck&, Shared&)) {
    for (int t = 1; t < options_.threads; ++t) shared_->threads.emplace_back([this, work] { work(*this, *shared_); });
}
#endif

void FairnessCheck::StopHelpers() {
    if (!shared_) return;
    shared_->stop = true;
#ifndef __EMSCRIPTEN__
    for (std::thread& t : shared_->threads) t.join();
    shared_->threads.clear();
#endif
}

#ifndef __EMSCRIPTEN__
// A helper thread's share of the end states: the next one not yet taken, until none is left.
void FairnessCheck::HelpRounds(FairnessCheck& check, Shared& shared) {
    for (size_t i = shared.next++; i < shared.count && !shared.stop && !check.cancel_; i = shared.next++) {
        shared.played[i] = check.ends_->PlayOne(check.leaves_[i], RoundScreen::BoardOnly);
        ++shared.finished;
    }
    Notify(shared);
}

#endif

// The end states a step: one played on this thread, while the helpers play theirs.
bool FairnessCheck::RoundsStep() {
    Shared& shared = *shared_;
    if (const size_t i = shared.next++; i < shared.count) {
        shared.played[i] = ends_->PlayOne(leaves_[i], RoundScreen::BoardOnly);
        ++shared.finished;
        return false;
    }
    if (shared.finished < shared.count) {
        // The last rounds are the helpers'.
        SharedLock lock = Lock(shared);
        AwaitHelpers(shared, lock, [&] { return shared.finished >= shared.count; });
        return false;
    }
    StopHelpers();
    for (const EndStates::Played& p : shared.played) ends_->Add(p);
    report_.roundsPlayed += static_cast<int64_t>(shared.count);
    shared_.reset();
    return true;
}

size_t FairnessCheck::SeedChunks() const {
    const int seeds = std::max(options_.seeds, 0);
    return static_cast<size_t>((seeds + kSeedsAChunk - 1) / kSeedsAChunk);
}

// The seeds of a chunk from `chunk.next` on, `seeds` of them at most (all: -1), on the
// chunk's own search; the run so far, once the chunk is whole.
StrongRun FairnessCheck::PlayChunk(Chunk& chunk, int seeds, Shared& shared) const {
    const int last = std::min(std::max(options_.seeds, 0), static_cast<int>(chunk.index + 1) * kSeedsAChunk);
    for (int n = 0; chunk.next <= last && n != seeds; ++n, ++chunk.next) {
        if (shared.stop || cancel_ || chunk.index >= shared.stopAt) break;
        PlayStrongWith(*level_, *chunk.search, chunk.next, chunk.next, chunk.run, {}, RoundScreen::BoardOnly);
        ++shared.finished;
    }
    return chunk.run;
}

// Adds up the chunks played, in their order, and stops the seeds at the first chunk where
// both rates are known well enough: the same chunk whichever thread played which.
void FairnessCheck::Settle(Shared& shared) {
    while (shared.settled < shared.count && shared.settled < shared.stopAt && shared.chunks[shared.settled]) {
        const PlayStats& s = shared.chunks[shared.settled]->stats;
        shared.sofar.rounds += s.rounds;
        shared.sofar.wins += s.wins;
        shared.sofar.draws += s.draws;
        ++shared.settled;
        if (options_.margin > 0.0 && SeedsSettled(shared.sofar, options_.margin)) shared.stopAt = shared.settled;
    }
    Notify(shared);
}

namespace {

bool ChunkWhole(const StrongRun& run, size_t index, int seeds) {
    const int first = static_cast<int>(index) * kSeedsAChunk + 1;
    const int last = std::min(seeds, first + kSeedsAChunk - 1);
    return run.stats.rounds == last - first + 1;
}

}  // namespace

#ifndef __EMSCRIPTEN__
// A helper thread's chunks of seeds: the next one not yet taken, each played whole.
void FairnessCheck::HelpSeeds(FairnessCheck& check, Shared& shared) {
    for (size_t c = shared.next++; c < shared.count && c < shared.stopAt && !shared.stop && !check.cancel_; c = shared.next++) {
        Chunk chunk;
        chunk.index = c;
        chunk.next = static_cast<int>(c) * kSeedsAChunk + 1;
        chunk.search = std::make_unique<WhiteSearch>(*check.search_);
        const int64_t before = check.search_->RoundsPlayed();
        StrongRun run = check.PlayChunk(chunk, -1, shared);
        if (!ChunkWhole(run, c, std::max(check.options_.seeds, 0))) break;
        run.searchRounds = chunk.search->RoundsPlayed() - before;
        [[maybe_unused]] const SharedLock lock = Lock(shared);
        shared.chunks[c] = std::move(run);
        shared.chunkProblems[c] = chunk.search->Problem();
        check.Settle(shared);
    }
    Notify(shared);
}

#endif

// A seed a step on this thread, from a chunk of its own, while the helpers play theirs.
bool FairnessCheck::SeedsStep() {
    Shared& shared = *shared_;
    const int seeds = std::max(options_.seeds, 0);
    if (!mine_) {
        const size_t c = shared.next++;
        if (c < shared.count && c < shared.stopAt) {
            mine_ = std::make_unique<Chunk>();
            mine_->index = c;
            mine_->next = static_cast<int>(c) * kSeedsAChunk + 1;
            mine_->search = std::make_unique<WhiteSearch>(*search_);
            return false;
        }
    }
    if (mine_) {
        StrongRun run = PlayChunk(*mine_, 1, shared);
        if (mine_->index >= shared.stopAt || shared.stop || cancel_) {
            mine_.reset();
        } else if (ChunkWhole(run, mine_->index, seeds)) {
            run.searchRounds = mine_->search->RoundsPlayed() - search_->RoundsPlayed();
            [[maybe_unused]] const SharedLock lock = Lock(shared);
            shared.chunks[mine_->index] = std::move(run);
            shared.chunkProblems[mine_->index] = mine_->search->Problem();
            Settle(shared);
            mine_.reset();
        }
        return false;
    }
    {
        SharedLock lock = Lock(shared);
        const auto whole = [&] { return shared.settled >= std::min(shared.count, shared.stopAt.load()); };
        if (!whole()) {
            AwaitHelpers(shared, lock, whole);
            if (!whole()) return false;
        }
    }
    StopHelpers();
    // The chunks up to the one that settled it, in order.
    for (size_t c = 0; c < shared.settled; ++c) {
        const StrongRun& run = *shared.chunks[c];
        strongRun_.stats.rounds += run.stats.rounds;
        strongRun_.stats.wins += run.stats.wins;
        strongRun_.stats.draws += run.stats.draws;
        strongRun_.stats.losses += run.stats.losses;
        strongRun_.stats.undecided += run.stats.undecided;
        if (strongRun_.disagreements == 0 && run.disagreements > 0) strongRun_.firstDisagreement = run.firstDisagreement;
        strongRun_.disagreements += run.disagreements;
        strongRun_.searchRounds += run.searchRounds;
        if (strongRun_.problem.empty()) strongRun_.problem = run.problem;
        if (seedSearchProblem_.empty()) seedSearchProblem_ = shared.chunkProblems[c];
    }
    report_.roundsPlayed += strongRun_.stats.rounds;
    shared_.reset();
    return true;
}

void FairnessCheck::Begin() {
    phase_ = Phase::Board;
    index_ = 0;
    report_.phases.clear();
    for (const char* name : {"board", "interface", "nearest", "end states", "rounds", "exact", "warm", "seeds", "finish"}) {
        report_.phases.push_back({name, 0.0, 0, 0.0});
    }
}

bool FairnessCheck::Done() const { return phase_ == Phase::Done; }

float FairnessCheck::Progress() const { return progress_.load(); }

void FairnessCheck::Cancel() { cancel_ = true; }

bool FairnessCheck::Step(std::chrono::microseconds budget) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (bool first = true; phase_ != Phase::Done; first = false) {
        // A step that would likely run past the budget waits for the next slice: the steps of
        // a phase cost about the same, so the last one of this phase says. The first step of
        // a phase, of a cost not yet known (a whole round watched, the end states under a
        // first choice), is taken to be as long as the longest: it begins a slice of a frame.
        const auto now = Clock::now();
        const size_t phase = std::min(static_cast<size_t>(phase_), lastStep_.size() - 1);
        const auto next = lastStep_[phase].count() == 0 ? kFirstStepGuess : lastStep_[phase];
        if (!first && now - start + next >= budget) break;
        if (cancel_) {
            report_.cancelled = true;
            measured_ = false;
            phase_ = Phase::Finish;
        }
        DoStep();
        const auto took = Clock::now() - now;
        lastStep_[phase] = std::max(std::chrono::microseconds(1), std::chrono::duration_cast<std::chrono::microseconds>(took));
        FairnessPhaseTime& time = report_.phases[phase];
        time.seconds += std::chrono::duration<double>(took).count();
        ++time.steps;
        time.longest = std::max(time.longest, std::chrono::duration<double>(took).count());
        if (Clock::now() - start >= budget) break;
    }
    return phase_ == Phase::Done;
}

void FairnessCheck::Stop(const std::string& field, const std::string& message) {
    report_.problems.push_back({field, message});
    measured_ = false;
    phase_ = Phase::Finish;
}

void FairnessCheck::DoStep() {
    const LevelData& level = *level_;
    LevelBalance& b = report_.balance;
    double fraction = 0.0;  // of the phase, for the progress
    switch (phase_) {
        case Phase::Board: {
            if (index_++ == 0) {
                for (const CheckProblem& p : CheckBoard(level, options_.bothTitles)) report_.problems.push_back({p.field, p.message});
            } else {
                // The spots only one side can use are a note of the balance table, not a bar.
                BoardShapeFigures(level, b);
                index_ = 0;
                phase_ = Phase::Interface;
            }
            break;
        }
        case Phase::Interface: {
            // A round in each language, watched frame by frame: one a step.
            if (!interface_) interface_ = std::make_unique<InterfaceCheck>(level);
            std::vector<CheckProblem> found;
            const bool both = interface_->Next(found);
            for (const CheckProblem& p : found) report_.problems.push_back({p.field, p.message});
            ++report_.roundsPlayed;
            if (both) {
                interface_.reset();
                phase_ = Phase::Nearest;
            }
            break;
        }
        case Phase::Nearest: {
            if (index_ < options_.shipped.size()) {
                const LevelData& other = *options_.shipped[index_++];
                const double d = BoardDistance(level, other, report_.nearestDistance);
                if (d < report_.nearestDistance) {
                    report_.nearestDistance = d;
                    report_.nearestKey = other.key;
                    report_.nearestTitle = other.title;
                }
                fraction = static_cast<double>(index_) / static_cast<double>(options_.shipped.size());
                break;
            }
            b.nearest = report_.nearestDistance;
            b.nearestKey = report_.nearestKey;
            ends_ = std::make_unique<EndStates>(level);
            choices_ = ends_->Choices();
            index_ = 0;
            phase_ = Phase::Leaves;
            break;
        }
        case Phase::Leaves: {
            // The end states under one first choice of the computer and one reply of white's
            // at a time.
            if (index_ < choices_) {
                if (replies_ == 0) replies_ = ends_->RepliesTo(index_);
                std::vector<std::vector<int>> some = ends_->LeavesUnderReply(index_, reply_++);
                leaves_.insert(leaves_.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
                if (reply_ >= replies_) {
                    ++index_;
                    reply_ = replies_ = 0;
                }
                if (leaves_.size() > options_.maxEndStates) {
                    report_.advice.push_back({Word::FairAdviseTooBig, {}});
                    Stop("candidates", "the level plays out in more than " + std::to_string(options_.maxEndStates) +
                                           " ways, more than the check measures: let the computer draw from fewer spots "
                                           "(\"blRand\") or give fewer dots a side");
                    return;
                }
                fraction = static_cast<double>(index_) / static_cast<double>(std::max<size_t>(choices_, 1));
                break;
            }
            std::sort(leaves_.begin(), leaves_.end());
            leaves_.erase(std::unique(leaves_.begin(), leaves_.end()), leaves_.end());
            index_ = 0;
            phase_ = Phase::Rounds;
            break;
        }
        case Phase::Rounds: {
            if (!shared_) {
                shared_ = std::make_unique<Shared>();
                shared_->count = leaves_.size();
                shared_->played.resize(leaves_.size());
#ifndef __EMSCRIPTEN__
                StartHelpers(&FairnessCheck::HelpRounds);
#endif
            }
            index_ = shared_->finished;
            if (!RoundsStep()) break;
            index_ = 0;
            phase_ = Phase::Exact;
            break;
        }
        case Phase::Exact: {
            // The random white under one first choice of the computer a step, then the best
            // fixed order a few lists a step, then the strong white's search.
            if (index_ < choices_) {
                const EndStates::Chances part = ends_->RandomUnder(index_++);
                random_.win += part.win;
                random_.draw += part.draw;
                break;
            }
            if (index_ == choices_) {
                b.endStates = static_cast<int64_t>(ends_->Known());
                b.randomWin = random_.win;
                b.randomDraw = random_.draw;
                fixed_ = std::make_unique<EndStates::FixedOrderSearch>(*ends_);
                ++index_;
                break;
            }
            if (fixed_) {
                if (fixed_->Step(kListsAStep)) {
                    const EndStates::FixedOrder best = fixed_->Result();
                    b.fixedWin = best.win;
                    b.fixedOrder = best.order;
                    fixed_.reset();
                }
                break;
            }
            if (!search_) {
                // The strong white plays as it does in the balance: with the level's table of
                // answers when one is allowed and was worked out from this very file,
                // otherwise it works them out, reading the rounds of the end states.
                if (options_.shippedTable) {
                    StrongTableLoad table = LoadStrongTable(level);
                    table_ = std::move(table.table);
                }
                search_ = std::make_unique<WhiteSearch>(level, table_ ? &*table_ : nullptr);
                search_->Know(ends_->Outcomes());
                OneDotFigures(level, *ends_, *search_, b);
                if (b.problem.empty() && !ends_->Problem().empty()) b.problem = "an end state: " + ends_->Problem();
                ++index_;
                break;
            }
            if (!table_ && index_ < choices_ + 2 + leaves_.size()) {
                // The boards of every white turn but the last, read off the end states a
                // chunk at a time: what the search would collect by walking every state.
                const std::vector<PlaceSlot> order = PlacementOrder(level);
                const size_t first = index_ - (choices_ + 2);
                const size_t last = std::min(leaves_.size(), first + kLeavesAStep);
                for (size_t i = first; i < last; ++i) {
                    const std::vector<int>& leaf = leaves_[i];
                    const auto split = std::find(leaf.begin(), leaf.end(), -1);
                    const std::vector<int> black(leaf.begin(), split), white(split + 1, leaf.end());
                    // Black's three dots of a single-placement level are all down before white's first tap.
                    size_t blackBefore = level.kind == LevelKind::TurnBased ? 0 : black.size();
                    size_t whiteBefore = 0;
                    for (size_t step = 0; step + 1 < order.size(); ++step) {
                        if (!IsWhite(order[step])) {
                            ++blackBefore;
                            continue;
                        }
                        const std::vector<int> blackSoFar(black.begin(), black.begin() + static_cast<std::ptrdiff_t>(std::min(blackBefore, black.size())));
                        const std::vector<int> whiteSoFar(white.begin(), white.begin() + static_cast<std::ptrdiff_t>(std::min(whiteBefore, white.size())));
                        WhiteTurn turn;
                        for (int spot : blackSoFar) turn.black.push_back(level.spots[static_cast<size_t>(spot)].name);
                        for (int spot : whiteSoFar) turn.white.push_back(level.spots[static_cast<size_t>(spot)].name);
                        for (int spot : WhiteOptions(level, blackSoFar, whiteSoFar)) turn.open.push_back(level.spots[static_cast<size_t>(spot)].name);
                        boardMap_.emplace(BoardKey(turn), std::move(turn));
                        ++whiteBefore;
                    }
                }
                index_ += std::max<size_t>(last - first, 1);
                break;
            }
            // The boards of the later turns first: each board's answer then reads the answers
            // below it instead of working them out in one long step.
            for (auto& [key, turn] : boardMap_) boards_.push_back(std::move(turn));
            boardMap_.clear();
            std::stable_sort(boards_.begin(), boards_.end(), [](const WhiteTurn& x, const WhiteTurn& y) {
                return x.black.size() + x.white.size() > y.black.size() + y.white.size();
            });
            index_ = 0;
            phase_ = table_ ? Phase::Seeds : Phase::Warm;
            break;
        }
        case Phase::Warm: {
            if (index_ < boards_.size()) {
                search_->Advise(boards_[index_++]);
                break;
            }
            index_ = 0;
            phase_ = Phase::Seeds;
            break;
        }
        case Phase::Seeds: {
            if (!shared_) {
                shared_ = std::make_unique<Shared>();
                shared_->count = SeedChunks();
                shared_->chunks.resize(shared_->count);
                shared_->chunkProblems.resize(shared_->count);
#ifndef __EMSCRIPTEN__
                StartHelpers(&FairnessCheck::HelpSeeds);
#endif
            }
            index_ = shared_->finished;
            if (!SeedsStep()) break;
            measured_ = true;
            phase_ = Phase::Finish;
            break;
        }
        case Phase::Finish: Finish(); return;
        case Phase::Done: return;
    }
    // The progress: the steps before the rounds are a small part; then every round and board.
    const double leaves = static_cast<double>(leaves_.size());
    const double seeds = static_cast<double>(std::max(options_.seeds, 0)) * kSeedCost;
    const double boards = static_cast<double>(boards_.size()) * kBoardCost;
    double done = 0.0;
    double p = 0.0;
    switch (phase_) {
        case Phase::Board: p = 0.0; break;
        case Phase::Interface: p = 0.01; break;
        case Phase::Nearest: p = 0.02 + 0.02 * fraction; break;
        case Phase::Leaves: p = 0.04 + 0.01 * fraction; break;
        default: {
            if (phase_ == Phase::Rounds) done = static_cast<double>(index_);
            else if (phase_ == Phase::Exact) done = leaves;
            else if (phase_ == Phase::Warm) done = leaves + static_cast<double>(index_) * kBoardCost;
            else if (phase_ == Phase::Seeds) done = leaves + boards + static_cast<double>(index_) * kSeedCost;
            else done = leaves + boards + seeds;
            // Before the strong white's boards are known, they are guessed at a tenth of the rounds.
            const double total = leaves + seeds + (phase_ == Phase::Rounds ? leaves * kBoardCost : boards);
            p = kBeforeTheRounds + (1.0 - kBeforeTheRounds) * 0.99 * done / std::max(total, 1.0);
        }
    }
    progress_ = std::max(progress_.load(), static_cast<float>(std::min(p, 0.99)));
}

void FairnessCheck::Finish() {
    StopHelpers();
    shared_.reset();
    mine_.reset();
    phase_ = Phase::Done;
    LevelBalance& b = report_.balance;
    ends_.reset();
    leaves_.clear();
    if (measured_) {
        AddStrong(b, strongRun_);
        b.searchRounds += search_->RoundsPlayed();
        const std::string searchProblem = !search_->Problem().empty() ? search_->Problem() : seedSearchProblem_;
        if (b.problem.empty() && !searchProblem.empty()) b.problem = "a round the strong white tried: " + searchProblem;
        lt::Finish(b);
        report_.roundsPlayed += search_->RoundsPlayed() + strongRun_.searchRounds;
        report_.endStates = b.endStates;
        report_.strong = {b.strong.WinRate(), b.strong.DrawRate(), b.strong.rounds, false,
                          WilsonMargin(b.strong.wins, b.strong.rounds), WilsonMargin(b.strong.draws, b.strong.rounds)};
        report_.random = {b.randomWin, b.randomDraw, 0, true, 0.0, 0.0};
        report_.fixedOrderWin = b.fixedWin;
        report_.nearCopy = b.nearest < kNearDuplicate;

        std::vector<FairnessText>& advice = report_.advice;
        for (const BarMiss& miss : LevelBars(b)) {
            FairnessMiss m{miss.bar, miss.kind, miss.line, {}};
            switch (miss.kind) {
                case BarKind::StrongRange: {
                    const bool easy = b.strong.WinRate() > bars::kStrongMax;
                    m.text = {easy ? Word::FairMissStrongHigh : Word::FairMissStrongLow, {{"won", WholePercent(b.strong.WinRate())}}};
                    advice.push_back({easy ? Word::FairAdviseEasy : Word::FairAdviseHard, {}});
                    break;
                }
                case BarKind::StrongDraws:
                    m.text = {Word::FairMissStrongDraws, {{"n", WholePercent(b.strong.DrawRate())}}};
                    advice.push_back({Word::FairAdviseDraws, {}});
                    break;
                case BarKind::RandomGap:
                    m.text = {Word::FairMissRandomGap, {{"won", WholePercent(b.randomWin)}, {"of", WholePercent(b.strong.WinRate())}}};
                    advice.push_back({Word::FairAdviseRandom, {}});
                    break;
                case BarKind::FixedOrder:
                    m.text = {Word::FairMissFixedOrder, {{"won", WholePercent(b.fixedWin)}}};
                    advice.push_back({Word::FairAdviseFixed, {}});
                    break;
                case BarKind::NoReply: {
                    std::string spots;
                    for (const std::string& h : b.hopeless) spots += (spots.empty() ? "" : ", ") + h;
                    m.text = {Word::FairMissNoReply, {{"name", spots}}};
                    advice.push_back({Word::FairAdviseNoReply, {{"name", spots}}});
                    break;
                }
                case BarKind::KeySpot: {
                    // The reply the strong white gives to nearly every first choice.
                    std::map<std::string, int> count;
                    for (const std::string& r : b.strongReplies) ++count[r];
                    std::string key;
                    int most = 0;
                    for (const auto& [reply, n] : count) {
                        if (n > most) {
                            most = n;
                            key = reply;
                        }
                    }
                    m.text = {Word::FairMissKeySpot, {}};
                    advice.push_back({Word::FairAdviseKeySpot, {{"name", key}}});
                    break;
                }
                case BarKind::RandomDraws:
                    m.text = {Word::FairMissRandomDraws, {{"n", WholePercent(b.randomDraw)}}};
                    advice.push_back({Word::FairAdviseDraws, {}});
                    break;
                case BarKind::SpotGap: {
                    // Not one of the bars that keep a level from being shared: advice.
                    std::string spots = b.closestSpots;
                    if (const size_t at = spots.find(" and "); at != std::string::npos) spots.replace(at, 5, ", ");
                    advice.push_back({Word::FairAdviseSpotGap, {{"name", spots}}});
                    continue;
                }
                case BarKind::NearCopy:
                    m.text = {Word::FairNearCopy, {{"name", report_.nearestTitle}}};
                    break;
                case BarKind::NoResult:
                    report_.problems.push_back({"", "a round gives no result: " + miss.line});
                    continue;
            }
            report_.misses.push_back(std::move(m));
        }
        if (report_.nearCopy) advice.push_back({Word::FairAdviseNearCopy, {}});
        // The same advice once.
        std::vector<FairnessText> once;
        for (FairnessText& a : advice) {
            const bool seen = std::any_of(once.begin(), once.end(), [&](const FairnessText& o) { return o.key == a.key && o.fields == a.fields; });
            if (!seen) once.push_back(std::move(a));
        }
        advice = std::move(once);
    }
    report_.shareable = measured_ && !report_.cancelled && report_.problems.empty() && report_.misses.empty();
    search_.reset();
    boards_.clear();
    progress_ = 1.0f;
}

#ifndef __EMSCRIPTEN__

FairnessWorker::~FairnessWorker() {
    Cancel();
    Join();
}

void FairnessWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

void FairnessWorker::Start(const LevelData& level, FairnessOptions options) {
    Cancel();
    Join();
    check_ = std::make_unique<FairnessCheck>(level, std::move(options));
    progress_ = 0.0f;
    done_ = false;
    started_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        report_.reset();
    }
    FairnessCheck* check = check_.get();
    thread_ = std::thread([this, check] {
        while (!check->Step(std::chrono::milliseconds(50))) progress_ = check->Progress();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            report_ = check->Report();
        }
        progress_ = 1.0f;
        done_ = true;
    });
}

float FairnessWorker::Progress() const { return progress_.load(); }

bool FairnessWorker::Running() const { return started_; }

std::optional<FairnessReport> FairnessWorker::Poll() {
    if (!done_) return std::nullopt;
    Join();
    started_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<FairnessReport> out = std::move(report_);
    report_.reset();
    return out;
}

void FairnessWorker::Cancel() {
    if (check_) check_->Cancel();
}

#endif

}  // namespace lt
