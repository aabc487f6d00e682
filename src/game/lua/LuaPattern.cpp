/*
 * Matches Lua patterns by recursive backtracking and charges the work to the current ScriptBudget.
 * findAux, gmatchStep and gsubBounded fill a MatchState with initState, then call match at
 * successive text positions, resetting level and depth before each attempt. match hands the rest
 * of the pattern to nested calls, and a null result sends the caller to its next alternative. Null
 * can also mean a stop, so stopped is tested before another attempt, and raiseStop turns it into a
 * Lua error. Captures live in the MatchState and are pushed as results once match succeeds.
 */
#include "game/lua/LuaPattern.h"

#include <cctype>
#include <cstring>

#include "game/lua/ScriptBudget.h"
#include "game/lua/LuaValue.h"

namespace game {

namespace {

constexpr int kMaxCaptures = 32;
// Depth follows the pattern, not the text: matching "abc" nests four calls of match, one for each
// letter and one for the end, while a repetition over a long text loops at one level. The limit
// therefore bounds the C stack used.
constexpr int kMaxDepth = 200;
// Both markers are negative, so neither can be mistaken for a real length, which is zero or more.
constexpr int kCapUnfinished = -1;
constexpr int kCapPosition = -2;
constexpr char kEscape = '%';
const char* const kSpecials = "^$*+?.([%-";
// A byte gsub writes, put in its buffer (besides the joins of the buffer's
// pieces).
constexpr int64_t kWrittenByteSteps = 4;
// A long class is counted every this many bytes read.
constexpr ptrdiff_t kClassBytesCounted = 4096;

// One match in progress. Plain data: when the budget runs out, the matcher
// returns through its own frames and the error is raised at the top.
struct MatchState {
  const char* srcInit;
  const char* srcEnd;
  lua_State* L;
  ScriptBudget* budget;
  int level;
  int depth;
  // Stays set until initState runs again, so later calls of spend return true at once and the
  // recursion unwinds.
  bool stopped;
  // Bytes gsub has written so far, and what one more costs: one step more
  // each time they double past the buffer's size.
  size_t written;
  size_t nextJoin;
  int64_t byteSteps;
  const char* error;  // a malformed pattern, raised at the top
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

bool spend(MatchState* ms, int64_t steps = 1) {
  // True tells the caller to leave. Without a current budget nothing is counted, and only fail can
  // stop the match.
  if (ms->stopped) return true;
  if (ms->budget && ms->budget->spend(steps)) ms->stopped = true;
  return ms->stopped;
}

[[noreturn]] void raiseStop(lua_State* L, const MatchState& ms) {
  // A malformed pattern sets stopped as well, so its message is looked at first; otherwise it
  // would be reported as an overrun.
  if (ms.error) raiseLuaError(L, ms.error);
  raiseLuaError(L, ms.budget ? ms.budget->overrunMessage() : "pattern matching stopped");
}

const char* fail(MatchState* ms, const char* message) {
  if (!ms->error) ms->error = message;
  ms->stopped = true;
  return nullptr;
}

int checkCapture(MatchState* ms, int l) {
  // The digit arrives as a character: '1' becomes index 0, while '0' becomes -1 and is refused. An
  // open capture has no length to compare yet, so "(a%1)" raises an error once "%1" is reached.
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished) {
    fail(ms, "invalid capture index");
    return -1;
  }
  return l;
}

int captureToClose(MatchState* ms) {
  int level = ms->level;
  // Searching from the newest capture pairs a ')' with the innermost open '('. Position captures
  // carry the other marker and are passed over.
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  fail(ms, "invalid pattern capture");
  return -1;
}

// The end of the single-character class at p, or null for a malformed one.
const char* classEnd(MatchState* ms, const char* p, const char* pEnd) {
  if (*p++ == kEscape) {
    if (p >= pEnd) return fail(ms, "malformed pattern (ends with '%')");
    return p + 1;
  }
  if (p[-1] == '[') {
    if (p < pEnd && *p == '^') p++;
    // A class may be megabytes long, and is read at every step of the
    // match that tests it: its reading is counted as it goes.
    const char* counted = p;
    // The body runs before the test for ']', so a ']' directly after '[' or '[^' is a member:
    // "[]]" is a class holding one bracket. An escaped byte is skipped together with its '%', so
    // "%]" does not close the class either.
    do {
      if (p >= pEnd) return fail(ms, "malformed pattern (missing ']')");
      if (*(p++) == kEscape && p < pEnd) p++;
      if (p - counted >= kClassBytesCounted) {
        if (spend(ms, p - counted)) return nullptr;
        counted = p;
      }
    } while (p >= pEnd || *p != ']');
    return p + 1;
  }
  return p;
}

bool singleClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    // Any other escaped character stands for itself, so "%." matches just a dot.
    default: return cl == c;
  }
  // An upper-case letter inverts the set: for '5', "%d" is true and "%D" is false.
  return std::islower(cl) ? res : !res;
}

bool matchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  // ec is the closing ']' and p starts on '[' or '^', so the increment comes first. A '-' makes a
  // range only with a member after it: "[a-c]" accepts 'b', but in "[a-]" the byte after '-' is
  // ec, so 'a' and '-' are plain members.
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (singleClass(c, static_cast<unsigned char>(*p))) return sig;
    } else if (*(p + 1) == '-' && (p + 2 < ec)) {
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
    } else if (static_cast<unsigned char>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool singleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kEscape: return singleClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
  }
}

const char* match(MatchState* ms, const char* s, const char* p, const char* pEnd);

const char* matchBalance(MatchState* ms, const char* s, const char* p, const char* pEnd) {
  if (p + 1 >= pEnd) return fail(ms, "unbalanced pattern");
  if (*s != *p) return nullptr;
  // cont is the number of openers not yet closed: over "(a(b)c)" it goes 1, 2, 1, 0, and the
  // result lies after the last ')'. The closer is tested first below, so with two equal delimiters
  // the next one closes.
  int b = *p, e = *(p + 1), cont = 1;
  while (++s < ms->srcEnd) {
    if (spend(ms)) return nullptr;
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

// A test of one character against the class from p to ep walks the class.
int64_t classSteps(const char* p, const char* ep) { return int64_t(ep - p); }

const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep, const char* pEnd) {
  // Takes as many characters as it can, then gives them back one at a time until the rest matches.
  // For "a*ab" on "aaab", i reaches 3, "ab" fails there, and i = 2 succeeds.
  ptrdiff_t i = 0;
  while (s + i < ms->srcEnd && singleMatch(static_cast<unsigned char>(*(s + i)), p, ep)) {
    if (spend(ms, classSteps(p, ep))) return nullptr;
    i++;
  }
  while (i >= 0) {
    const char* res = match(ms, s + i, ep + 1, pEnd);
    if (res || ms->stopped) return res;
    i--;
  }
  return nullptr;
}

const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep, const char* pEnd) {
  for (;;) {
    // The rest is tried before another character is taken, so the shortest repetition wins: "a.-b"
    // on "axbxb" ends at the first 'b'.
    const char* res = match(ms, s, ep + 1, pEnd);
    if (res || ms->stopped) return res;
    if (spend(ms, classSteps(p, ep))) return nullptr;
    if (s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep))
      s++;
    else
      return nullptr;
  }
}

const char* startCapture(MatchState* ms, const char* s, const char* p, const char* pEnd, int what) {
  if (ms->level >= kMaxCaptures) return fail(ms, "too many captures");
  ms->capture[ms->level].init = s;
  ms->capture[ms->level].len = what;
  ms->level++;
  const char* res = match(ms, s, p, pEnd);
  // Gives the slot back on failure, so the caller's next alternative starts with the captures it
  // had before.
  if (!res) ms->level--;
  return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p, const char* pEnd) {
  int l = captureToClose(ms);
  if (l < 0) return nullptr;
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = match(ms, s, p, pEnd);
  // Reopens the capture so that another attempt can close it elsewhere: for "(a*)ab" on "aab" it
  // is closed at length 2, reopened, then closed at length 1.
  if (!res) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l) {
  l = checkCapture(ms, l);
  if (l < 0) return nullptr;
  size_t len = size_t(ms->capture[l].len);
  if (spend(ms, int64_t(len))) return nullptr;
  // The remaining length is tested first, so memcmp does not read past the text.
  if (size_t(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

const char* matchDefault(MatchState* ms, const char* s, const char* p, const char* pEnd) {
  const char* ep = classEnd(ms, p, pEnd);
  if (!ep || spend(ms, classSteps(p, ep))) return nullptr;
  bool m = s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep);
  // The suffix follows the class; the zero used at the pattern's end selects the plain single
  // match. For '+', m already covers the one required character, so maxExpand starts at s + 1 and
  // may take none.
  switch (ep < pEnd ? *ep : '\0') {
    case '?': {
      if (m) {
        const char* res = match(ms, s + 1, ep + 1, pEnd);
        if (res || ms->stopped) return res;
      }
      return match(ms, s, ep + 1, pEnd);
    }
    case '*': return maxExpand(ms, s, p, ep, pEnd);
    case '+': return m ? maxExpand(ms, s + 1, p, ep, pEnd) : nullptr;
    case '-': return minExpand(ms, s, p, ep, pEnd);
    default: return m ? match(ms, s + 1, ep, pEnd) : nullptr;
  }
}

const char* match(MatchState* ms, const char* s, const char* p, const char* pEnd) {
  if (spend(ms)) return nullptr;
  if (++ms->depth > kMaxDepth) {
    ms->depth--;
    return fail(ms, "pattern too complex");
  }
  const char* result = nullptr;
  // "%b", "%f" and "%1" offer no choice, so they move s or p forward and go round again without
  // adding depth. Other items pass the rest of the pattern to a helper, whose result is final
  // here.
  for (;;) {
    if (p == pEnd) {
      result = s;
      break;
    }
    if (*p == '(') {
      result = *(p + 1) == ')' ? startCapture(ms, s, p + 2, pEnd, kCapPosition)
                               : startCapture(ms, s, p + 1, pEnd, kCapUnfinished);
      break;
    }
    if (*p == ')') {
      result = endCapture(ms, s, p + 1, pEnd);
      break;
    }
    if (*p == kEscape && p + 1 < pEnd) {
      if (*(p + 1) == 'b') {
        s = matchBalance(ms, s, p + 2, pEnd);
        if (!s) break;
        p += 4;
        continue;
      }
      if (*(p + 1) == 'f') {
        p += 2;
        if (p >= pEnd || *p != '[') {
          fail(ms, "missing '[' after '%f' in pattern");
          break;
        }
        const char* ep = classEnd(ms, p, pEnd);
        if (!ep || spend(ms, 2 * classSteps(p, ep))) break;
        // The text's edges count as zero bytes. The byte before s comes from the whole text even
        // when the search began later: find("ab", "%f[%w]", 2) gives nil, because 'a' precedes
        // 'b'.
        int previous = (s == ms->srcInit) ? '\0' : static_cast<unsigned char>(*(s - 1));
        int current = s < ms->srcEnd ? static_cast<unsigned char>(*s) : '\0';
        if (matchBracketClass(previous, p, ep - 1) || !matchBracketClass(current, p, ep - 1)) break;
        p = ep;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
        s = matchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
        if (!s) break;
        p += 2;
        continue;
      }
    }
    // '$' is an anchor only as the pattern's last character; elsewhere matchDefault takes it
    // literally.
    if (*p == '$' && p + 1 == pEnd) {
      result = (s == ms->srcEnd) ? s : nullptr;
      break;
    }
    result = matchDefault(ms, s, p, pEnd);
    break;
  }
  ms->depth--;
  return result;
}

void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    // With no captures, index 0 means the whole match, so "%1" in a gsub replacement then works
    // like "%0".
    if (i != 0) raiseLuaError(ms->L, "invalid capture index");
    if (spend(ms, e - s)) raiseStop(ms->L, *ms);
    lua_pushlstring(ms->L, s, size_t(e - s));
    return;
  }
  ptrdiff_t l = ms->capture[i].len;
  // A pattern such as "(a" can match to its end with the capture still open, which shows only when
  // the value is asked for.
  if (l == kCapUnfinished) raiseLuaError(ms->L, "unfinished capture");
  if (l == kCapPosition) {
    lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    return;
  }
  if (spend(ms, l)) raiseStop(ms->L, *ms);
  lua_pushlstring(ms->L, ms->capture[i].init, size_t(l));
}

int pushCaptures(MatchState* ms, const char* s, const char* e) {
  // find passes a null s because it pushes the positions itself, and so gets no whole match when
  // there are no captures.
  int count = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, count, "too many captures");
  for (int i = 0; i < count; i++) pushOneCapture(ms, i, s, e);
  return count;
}

ptrdiff_t relativePosition(ptrdiff_t pos, size_t len) {
  // Negative positions count from the end: -1 in a text of 5 bytes becomes 5. One before the start
  // becomes 0, which findAux moves to the first byte.
  if (pos < 0) pos += ptrdiff_t(len) + 1;
  return pos >= 0 ? pos : 0;
}

void initState(MatchState& ms, lua_State* L, const char* s, size_t ls) {
  ms.L = L;
  ms.srcInit = s;
  ms.srcEnd = s + ls;
  ms.budget = ScriptBudget::current();
  // The capture slots stay unset; level 0 says that none may be read.
  ms.level = 0;
  ms.depth = 0;
  ms.stopped = false;
  ms.written = 0;
  ms.nextJoin = LUAL_BUFFERSIZE;
  ms.byteSteps = kWrittenByteSteps;
  ms.error = nullptr;
}

// Plain search, its work counted: a long needle over a long text that
// almost matches everywhere is quadratic.
const char* plainFind(MatchState& ms, const char* s, size_t ls, const char* p, size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  // The last place where the needle fits: offset 3 for 2 bytes in a text of 5. memchr looks no
  // further, so the comparison after a hit stays inside the text.
  const char* last = s + (ls - lp);
  for (const char* at = s; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, *p, size_t(last - at) + 1));
    if (!at) return nullptr;
    if (spend(&ms, int64_t(lp))) return nullptr;
    if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
  }
  return nullptr;
}

bool hasSpecials(const char* p, size_t lp) {
  // Zero bytes are left out because strchr would find the terminator of kSpecials and report a
  // special.
  for (size_t i = 0; i < lp; ++i)
    if (p[i] != '\0' && std::strchr(kSpecials, p[i])) return true;
  return false;
}

int findAux(lua_State* L, bool find) {
  ScriptBudget::check(L);
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init < 0)
    init = 0;
  else if (size_t(init) > ls)
    init = ptrdiff_t(ls);
  MatchState ms;
  initState(ms, L, s, ls);
  if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
    const char* at = plainFind(ms, s + init, ls - size_t(init), p, lp);
    if (ms.stopped) raiseStop(L, ms);
    if (!at) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushinteger(L, at - s + 1);
    lua_pushinteger(L, at - s + ptrdiff_t(lp));
    return 2;
  }
  const bool anchor = lp > 0 && *p == '^';
  const char* pattern = anchor ? p + 1 : p;
  const char* pEnd = p + lp;
  const char* s1 = s + init;
  // The end of the text is tried too, since an empty match may lie there: find("abc", "$") gives 4
  // and 3. An anchored pattern gets one attempt.
  do {
    ms.level = 0;
    ms.depth = 0;
    const char* e = match(&ms, s1, pattern, pEnd);
    if (ms.stopped) raiseStop(L, ms);
    if (e) {
      if (find) {
        lua_pushinteger(L, s1 - s + 1);
        lua_pushinteger(L, e - s);
        return pushCaptures(&ms, nullptr, nullptr) + 2;
      }
      return pushCaptures(&ms, s1, e);
    }
  } while (s1++ < ms.srcEnd && !anchor);
  lua_pushnil(L);
  return 1;
}

}  // namespace

int findBounded(lua_State* L) { return findAux(L, true); }
int matchBounded(lua_State* L) { return findAux(L, false); }

namespace {

int gmatchStep(lua_State* L) {
  ScriptBudget::check(L);
  size_t ls, lp;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  MatchState ms;
  initState(ms, L, s, ls);
  // Upvalue 3 is the offset where the next search begins. After an empty match at the end it lies
  // one past the text, so the loop is not entered and returning nothing ends the script's
  // iteration.
  for (const char* src = s + size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd; src++) {
    ms.level = 0;
    ms.depth = 0;
    // A leading '^' is not stripped here, so it is matched as an ordinary character.
    const char* e = match(&ms, src, p, p + lp);
    if (ms.stopped) raiseStop(L, ms);
    if (e) {
      lua_Integer next = e - s;
      if (e == src) next++;  // an empty match moves on by one
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return pushCaptures(&ms, src, e);
    }
  }
  return 0;
}

}  // namespace

int gmatchBounded(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  // Drops extra arguments, so that the text, the pattern and the offset 0 become the closure's
  // three upvalues in that order.
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, gmatchStep, 3);
  return 1;
}

namespace {

// The bytes gsub writes, counted before they are written: a replacement of
// megabytes for each of a million matches would copy for minutes. The
// library's buffer takes its bytes one at a time and joins its pieces as it
// grows, each byte copied again at each join: a byte costs more the more
// has been written.
bool spendWritten(MatchState* ms, size_t bytes) {
  ms->written += bytes;
  // Loops because one piece can cross several thresholds. If the first is N, a first piece of 4N
  // bytes passes N, 2N and 4N, and each of its bytes costs 7 steps instead of 4.
  for (; ms->written >= ms->nextJoin; ms->nextJoin *= 2) ++ms->byteSteps;
  return spend(ms, int64_t(bytes) * ms->byteSteps);
}

void addReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  // Charges the whole template, '%' marks included; inserted captures are charged on top. A stop
  // only returns from here, and gsubBounded raises it.
  if (spendWritten(ms, l)) return;
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;
    if (i >= l || !std::isdigit(static_cast<unsigned char>(news[i]))) {
      // A '%' before a non-digit writes that character alone, so "%%" gives one percent sign.
      if (i < l) luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      if (spendWritten(ms, size_t(e - s))) return;
      luaL_addlstring(b, s, size_t(e - s));
    } else {
      pushOneCapture(ms, news[i] - '1', s, e);
      if (spendWritten(ms, lua_objlen(ms->L, -1))) {
        // The buffer may keep pieces on the Lua stack, so the capture must not be left above them.
        lua_pop(ms->L, 1);
        return;
      }
      luaL_addvalue(b);
    }
  }
}

void addValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: addReplacementText(ms, b, s, e); return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      int n = pushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      // The key is the first capture, or the whole match when the pattern has none.
      pushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default: break;
  }
  // nil or false from the function or table keeps the matched text unchanged.
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  if (spendWritten(ms, lua_objlen(L, -1))) raiseStop(L, *ms);
  luaL_addvalue(b);
}

}  // namespace

int gsubBounded(lua_State* L) {
  ScriptBudget::check(L);
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const int tr = lua_type(L, 3);
  // The default limit allows one match at each byte and one at the end: an empty pattern on "abc"
  // matches 4 times.
  const lua_Integer maxN = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  const bool anchor = lp > 0 && *p == '^';
  const char* pattern = anchor ? p + 1 : p;
  const char* pEnd = p + lp;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  MatchState ms;
  initState(ms, L, src, srcl);
  lua_Integer n = 0;
  while (n < maxN) {
    ms.level = 0;
    ms.depth = 0;
    const char* e = match(&ms, src, pattern, pEnd);
    if (ms.stopped) raiseStop(L, ms);
    if (e) {
      n++;
      addValue(&ms, &b, src, e);
      if (ms.stopped) raiseStop(L, ms);
    }
    // A non-empty match continues at its end; otherwise one byte is copied so that the loop
    // advances. gsub("abc", "%w*", "x") gives "xx" and 2: the whole word, then the empty match at
    // the end.
    if (e && e > src)
      src = e;
    else if (src < ms.srcEnd && !spendWritten(&ms, 1))
      luaL_addchar(&b, *src++);
    else if (ms.stopped)
      raiseStop(L, ms);
    else
      break;
    if (anchor) break;
  }
  // Whatever an anchor or the match limit left unvisited is copied as it stands.
  if (spendWritten(&ms, size_t(ms.srcEnd - src))) raiseStop(L, ms);
  luaL_addlstring(&b, src, size_t(ms.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace game
