// Start-up figures of desktop programs, measured the way a person sees them:
// from the moment the program is started to its first complete frame on the
// screen, and the memory it holds at that moment.
//
// The tool starts an X server of its own (Xvfb), then starts each program in
// turn, alternating, several times. For each run it records the time just
// before fork(), watches the root window for the program's top-level window
// being created and mapped, and follows the drawing into that window through
// the DAMAGE extension. On the map it gives the window the input focus, as a
// window manager would (--no-focus leaves it without). The first complete
// frame is the last drawing before a quiet spell (no drawing for --quiet-ms);
// its time counts from the start. At the end of the quiet spell the
// program's resident and proportional memory and the CPU time of its threads
// are read from /proc, and it is sent SIGTERM.
//
// Usage: startup_bench [--runs N] [--warmup N] [--quiet-ms MS] [--timeout-ms MS]
//                      [--no-focus] [--verbose] [--log FILE] [--shots DIR]
//                      NAME=COMMAND...
// COMMAND is split at spaces into the program and its arguments, after any
// VAR=VALUE words, which set the program's environment (no `env` process in
// between, whose own start would be counted). The first program is the
// reference: every other one is also given as a ratio to it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The X server and the program being measured, ended with the tool however
// it ends: by a signal here, and through PR_SET_PDEATHSIG should it be killed.
volatile pid_t gServer = -1;
volatile pid_t gProgram = -1;

extern "C" void onSignal(int sig) {
  if (gProgram > 0) ::kill(gProgram, SIGKILL);
  if (gServer > 0) ::kill(gServer, SIGTERM);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void dieWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

[[noreturn]] void fail(const std::string& what) {
  if (gServer > 0) ::kill(gServer, SIGTERM);
  std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
  std::exit(2);
}

struct Options {
  int runs = 15;
  int warmup = 1;
  int quietMs = 300;
  int timeoutMs = 20000;
  bool focus = true;
  bool verbose = false;
  std::string log = "/dev/null";
  std::string shots;  // a folder for a picture of each first frame, if set
};

struct Program {
  std::string name;
  std::vector<std::string> env;  // VAR=VALUE, set for this program only
  std::vector<std::string> argv;
};

// What one run measured. Memory in KiB, times in milliseconds.
struct Sample {
  double mapMs = 0;
  double firstDamageMs = 0;
  double frameMs = 0;
  double cpuMs = 0;
  double serverCpuMs = 0;
  long rss = 0;
  long rssAnon = 0;
  long rssFile = 0;
  long pss = 0;
  int damageEvents = 0;
  int threads = 0;
  int round = 0;  // the round of alternating runs it belongs to
};

// ---- the X server ----

struct Server {
  pid_t pid = -1;
  std::string display;
};

// Starts Xvfb on a free display, which it names through -displayfd.
Server startServer() {
  int fds[2];
  if (::pipe(fds) != 0) fail("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    dieWithParent();
    ::close(fds[0]);
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  gServer = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
    char buffer[32];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos)
    fail("Xvfb did not start (is the xvfb package installed?)");
  number.erase(number.find('\n'));
  return {pid, ":" + number};
}

void stopServer(const Server& server) {
  ::kill(server.pid, SIGTERM);
  ::waitpid(server.pid, nullptr, 0);
  gServer = -1;
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go under us

// The _NET_WM_PID a client set on its window, or 0.
long windowPid(Display* display, Window window) {
  static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count == 1) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

// ---- /proc ----

long statusField(pid_t pid, const char* field, const char* file = "status") {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

// CPU time of the process's threads that are still alive, in milliseconds
// (the first field of each thread's schedstat is its time on a CPU in ns).
double cpuMs(pid_t pid, int& threads) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  double ns = 0;
  threads = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* entry = ::readdir(d)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + entry->d_name + "/schedstat");
      double t = 0;
      if (in >> t) {
        ns += t;
        ++threads;
      }
    }
    ::closedir(d);
  }
  return ns / 1e6;
}

// CPU time of one thread (or a single-threaded process) in milliseconds.
double threadCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

// ---- one run ----

class Runner {
 public:
  Runner(Display* display, pid_t server, const Options& options)
      : display_(display), server_(server), options_(options) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) fail("the X server has no DAMAGE");
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // The pointer away from where windows appear: only the focus given on
    // mapping (as a window manager gives it) activates a window.
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, 1279, 1023);
    XSync(display_, True);
  }

  std::optional<Sample> run(const Program& program) {
    std::vector<char*> argv;
    for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int out = ::open(options_.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    const double serverCpuBefore = threadCpuMs(server_);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
      dieWithParent();
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      for (const std::string& e : program.env) ::putenv(const_cast<char*>(e.c_str()));
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    if (out >= 0) ::close(out);
    gProgram = pid;

    Sample sample;
    std::map<Window, Damage> damages;
    Window target = None;
    std::optional<Clock::time_point> firstDamage, lastDamage;
    const Clock::time_point deadline = start + std::chrono::milliseconds(options_.timeoutMs);
    const auto quiet = std::chrono::milliseconds(options_.quietMs);
    bool ok = false;

    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        const Clock::time_point now = Clock::now();
        if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
            !event.xcreatewindow.override_redirect) {
          // Watched from its creation, so that no drawing after the map is missed.
          const Window w = event.xcreatewindow.window;
          damages[w] = XDamageCreate(display_, w, XDamageReportRawRectangles);
        } else if (event.type == MapNotify && event.xmap.event == root_ && target == None &&
                   !event.xmap.override_redirect) {
          const Window w = event.xmap.window;
          const long owner = windowPid(display_, w);
          if (owner == pid || (owner == 0 && damages.count(w))) {
            target = w;
            sample.mapMs = msBetween(start, now);
            if (!damages.count(w))
              damages[w] = XDamageCreate(display_, w, XDamageReportRawRectangles);
            if (options_.focus) XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
            XFlush(display_);
          }
        } else if (event.type == DestroyNotify && event.xdestroywindow.event == root_) {
          damages.erase(event.xdestroywindow.window);  // its damage object goes with it
        } else if (event.type == damageEvent_ + XDamageNotify) {
          const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (target != None && damage.drawable == target) {
            if (!firstDamage) firstDamage = now;
            lastDamage = now;
            ++sample.damageEvents;
          }
        }
      }
      const Clock::time_point now = Clock::now();
      if (lastDamage && now - *lastDamage >= quiet) {
        ok = true;
        break;
      }
      if (now >= deadline) {
        std::fprintf(stderr, "startup_bench: %s: no complete frame within %d ms\n",
                     program.name.c_str(), options_.timeoutMs);
        break;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "startup_bench: %s ended before its first frame (status %d)\n",
                     program.name.c_str(), status);
        gProgram = -1;
        cleanUp(damages);
        return std::nullopt;
      }
      const Clock::time_point wake = std::min(
          deadline, lastDamage ? *lastDamage + quiet : now + std::chrono::milliseconds(50));
      // Whole milliseconds, rounded up: events are timed when read, not here.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::max<long long>(0, wait)));
    }

    if (ok) {
      sample.firstDamageMs = msBetween(start, *firstDamage);
      sample.frameMs = msBetween(start, *lastDamage);
      sample.rss = statusField(pid, "VmRSS");
      sample.rssAnon = statusField(pid, "RssAnon");
      sample.rssFile = statusField(pid, "RssFile");
      sample.pss = statusField(pid, "Pss", "smaps_rollup");
      sample.cpuMs = cpuMs(pid, sample.threads);
      sample.serverCpuMs = threadCpuMs(server_) - serverCpuBefore;
      if (!options_.shots.empty()) saveShot(target, program.name);
    }
    end(pid, program.name);
    cleanUp(damages);
    if (!ok) return std::nullopt;
    return sample;
  }

 private:
  // SIGTERM, then SIGKILL if the program has not gone within five seconds.
  void end(pid_t pid, const std::string& name) {
    ::kill(pid, SIGTERM);
    int status = 0;
    const Clock::time_point give = Clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
      if (Clock::now() > give) {
        std::fprintf(stderr, "startup_bench: %s ignored SIGTERM\n", name.c_str());
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gProgram = -1;
    const bool clean = (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                       (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    if (!clean)
      std::fprintf(stderr, "startup_bench: %s ended with status %d\n", name.c_str(), status);
  }

  // The window's contents as a PPM picture, to see that the frame counted
  // as complete is.
  void saveShot(Window window, const std::string& name) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return;
    const std::string path = options_.shots + "/" + name + "-" + std::to_string(++shots_) + ".ppm";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                        static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel)};
          std::fwrite(rgb, 1, 3, f);
        }
      }
      std::fclose(f);
    }
    XDestroyImage(image);
  }

  void cleanUp(std::map<Window, Damage>& damages) {
    for (const auto& [window, damage] : damages) XDamageDestroy(display_, damage);
    damages.clear();
    // Lets the server finish with the last client, then forgets its events.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XSync(display_, True);
  }

  Display* display_;
  pid_t server_;
  const Options& options_;
  Window root_;
  int damageEvent_ = 0;
  int shots_ = 0;
};

// ---- figures ----

struct Summary {
  double median, min, max;
};

Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

template <typename Get>
Summary summarize(const std::vector<Sample>& samples, Get get) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(get(s));
  return summarize(values);
}

std::string cell(const Summary& s, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f [%.*f..%.*f]", decimals, s.median, decimals, s.min,
                decimals, s.max);
  return text;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

struct Column {
  const char* title;
  int decimals;
  double (*get)(const Sample&);
};

const std::vector<Column>& columns() {
  static const std::vector<Column> all{
      {"map ms", 1, [](const Sample& s) { return s.mapMs; }},
      {"first frame ms", 1, [](const Sample& s) { return s.frameMs; }},
      {"cpu ms", 1, [](const Sample& s) { return s.cpuMs; }},
      {"X server cpu ms", 1, [](const Sample& s) { return s.serverCpuMs; }},
      {"RSS MiB", 2, [](const Sample& s) { return mib(s.rss); }},
      {"PSS MiB", 2, [](const Sample& s) { return mib(s.pss); }},
      {"anon MiB", 2, [](const Sample& s) { return mib(s.rssAnon); }},
      {"file MiB", 2, [](const Sample& s) { return mib(s.rssFile); }},
      {"damage events", 0, [](const Sample& s) { return double(s.damageEvents); }},
  };
  return all;
}

void report(const std::vector<Program>& programs, const std::vector<std::vector<Sample>>& samples) {
  std::printf("\nmedian [min..max] over the runs\n");
  for (const Column& column : columns()) {
    std::printf("%-15s", column.title);
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (samples[p].empty()) {
        std::printf("  %-12s -", programs[p].name.c_str());
        continue;
      }
      std::printf("  %-12s %-26s", programs[p].name.c_str(),
                  cell(summarize(samples[p], column.get), column.decimals).c_str());
    }
    std::printf("\n");
  }
  if (samples[0].empty()) return;
  for (std::size_t p = 1; p < programs.size(); ++p) {
    if (samples[p].empty()) continue;
    std::printf("\nratio %s/%s", programs[p].name.c_str(), programs[0].name.c_str());
    std::printf("\n  of the medians:       ");
    for (const Column& column : columns()) {
      if (std::strcmp(column.title, "damage events") == 0) continue;
      const double base = summarize(samples[0], column.get).median;
      const double ours = summarize(samples[p], column.get).median;
      std::printf("  %s %.3f", column.title, base > 0 ? ours / base : 0.0);
    }
    // Each run against the reference's run of the same round, which saw
    // nearly the same load: the median of these ratios drifts less than the
    // ratio of the medians when other work comes and goes on the machine.
    std::printf("\n  median of the rounds' ratios:");
    for (const Column& column : columns()) {
      if (std::strcmp(column.title, "first frame ms") != 0 &&
          std::strcmp(column.title, "cpu ms") != 0 && std::strcmp(column.title, "RSS MiB") != 0) {
        continue;
      }
      std::vector<double> ratios;
      for (const Sample& ours : samples[p]) {
        for (const Sample& base : samples[0]) {
          if (base.round == ours.round && column.get(base) > 0) {
            ratios.push_back(column.get(ours) / column.get(base));
          }
        }
      }
      if (ratios.empty()) continue;
      const Summary r = summarize(ratios);
      std::printf("  %s %.3f [%.3f..%.3f]", column.title, r.median, r.min, r.max);
    }
    std::printf("\n");
  }
}

std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

int intArgument(int& i, int argc, char** argv) {
  if (i + 1 >= argc) fail(std::string(argv[i]) + " needs a number");
  return std::atoi(argv[++i]);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs") {
      options.runs = intArgument(i, argc, argv);
    } else if (a == "--warmup") {
      options.warmup = intArgument(i, argc, argv);
    } else if (a == "--quiet-ms") {
      options.quietMs = intArgument(i, argc, argv);
    } else if (a == "--timeout-ms") {
      options.timeoutMs = intArgument(i, argc, argv);
    } else if (a == "--no-focus") {
      options.focus = false;
    } else if (a == "--verbose") {
      options.verbose = true;
    } else if (a == "--shots" && i + 1 < argc) {
      options.shots = argv[++i];
    } else if (a == "--log" && i + 1 < argc) {
      options.log = argv[++i];
    } else if (a.find('=') != std::string::npos && a[0] != '-') {
      Program program{a.substr(0, a.find('=')), {}, {}};
      // Leading VAR=VALUE words are the program's environment, as in a shell.
      for (std::string& word : splitAtSpaces(a.substr(a.find('=') + 1))) {
        const bool assignment = program.argv.empty() && word.find('=') != std::string::npos &&
                                word.find('/') > word.find('=');
        (assignment ? program.env : program.argv).push_back(std::move(word));
      }
      if (program.argv.empty()) fail("no command for " + program.name);
      programs.push_back(std::move(program));
    } else {
      fail(
          "usage: startup_bench [--runs N] [--warmup N] [--quiet-ms MS] [--timeout-ms MS] "
          "[--no-focus] [--verbose] [--log FILE] [--shots DIR] NAME=COMMAND...");
    }
  }
  if (programs.empty()) fail("no program to measure");
  if (options.runs < 1) fail("--runs must be at least 1");

  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, onSignal);
  const Server server = startServer();
  ::setenv("DISPLAY", server.display.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  XSetErrorHandler(ignoreXErrors);
  Display* display = XOpenDisplay(server.display.c_str());
  if (!display) {
    stopServer(server);
    fail("cannot open display " + server.display);
  }

  std::printf("X server Xvfb %s, %d runs per program after %d warm-up, quiet spell %d ms%s\n",
              server.display.c_str(), options.runs, options.warmup, options.quietMs,
              options.focus ? ", focus given on map" : "");
  std::fflush(stdout);

  int failures = 0;
  std::vector<std::vector<Sample>> samples(programs.size());
  {
    Runner runner(display, server.pid, options);
    for (int round = 0; round < options.warmup + options.runs; ++round) {
      // Alternating, each round starting with the next program, so that a
      // drift in the machine's load falls on all of them alike.
      for (std::size_t k = 0; k < programs.size(); ++k) {
        const std::size_t p = (k + static_cast<std::size_t>(round)) % programs.size();
        const std::optional<Sample> s = runner.run(programs[p]);
        if (!s) {
          ++failures;
          continue;
        }
        const bool warm = round >= options.warmup;
        if (warm) {
          samples[p].push_back(*s);
          samples[p].back().round = round;
        }
        if (options.verbose) {
          std::printf(
              "%s %-10s map %7.1f  damage %7.1f..%7.1f ms (%d events)  cpu %7.1f ms  X %6.1f ms"
              "  RSS %6ld PSS %6ld anon %6ld file %6ld KiB  %d threads\n",
              warm ? "run   " : "warmup", programs[p].name.c_str(), s->mapMs, s->firstDamageMs,
              s->frameMs, s->damageEvents, s->cpuMs, s->serverCpuMs, s->rss, s->pss, s->rssAnon,
              s->rssFile, s->threads);
          std::fflush(stdout);
        }
      }
    }
  }
  XCloseDisplay(display);
  stopServer(server);

  report(programs, samples);
  return failures ? 1 : 0;
}
