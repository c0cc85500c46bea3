// Reads one row of the screen, as the compositor drew it, every few milliseconds and judges each
// sample on its own: where pixels of one colour show on that row.
//   rowtimeline ROW FROM TO RRGGBB [PERIOD-MS]
// samples row ROW of the root window every PERIOD-MS (default 2) until SIGTERM or SIGINT, then prints
//   samples N blank N outside N gap-median MS gap-max MS
// and one line per sample that shows the colour anywhere outside the columns FROM..TO-1:
//   outside T-MS LEFT RIGHT
// (the first and last column of the colour on the row, T-MS from the start, at most 20 such lines).
// It prints "sampling from T-MS" (the monotonic clock) once the first sample is taken and exits 1
// when any sample was outside. With ROWTIMELINE_TRACE set it also prints "at T-MS LEFT RIGHT" at once
// whenever the colour's columns change.
// Colours match within 3 per channel (compositors may round one).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static volatile sig_atomic_t stop;
static void onSignal(int sig) { (void)sig; stop = 1; }

static double nowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, s++;
  return s;
}

static int near(int a, int b) { return a - b <= 3 && b - a <= 3; }

static int compareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr, "usage: %s ROW FROM TO RRGGBB [PERIOD-MS]\n", argv[0]);
    return 2;
  }
  const int row = atoi(argv[1]), from = atoi(argv[2]), to = atoi(argv[3]);
  const unsigned long rgb = strtoul(argv[4], NULL, 16);
  const int wr = (rgb >> 16) & 0xff, wg = (rgb >> 8) & 0xff, wb = rgb & 0xff;
  const double period = argc == 6 ? atof(argv[5]) : 2.0;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  const int width = DisplayWidth(d, screen);
  Visual* visual = DefaultVisual(d, screen);
  const int rs = shiftOf(visual->red_mask), gs = shiftOf(visual->green_mask), bs = shiftOf(visual->blue_mask);

  // Shared memory spares a copy of the row through the socket each time; plain GetImage without it.
  XShmSegmentInfo shm = {0};
  XImage* image = NULL;
  if (XShmQueryExtension(d)) {
    image = XShmCreateImage(d, visual, DefaultDepth(d, screen), ZPixmap, NULL, &shm, width, 1);
    if (image) {
      shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
      shm.shmaddr = image->data = shm.shmid >= 0 ? shmat(shm.shmid, NULL, 0) : (char*)-1;
      shm.readOnly = False;
      if (shm.shmaddr == (char*)-1 || !XShmAttach(d, &shm)) {
        XDestroyImage(image);
        image = NULL;
      } else {
        XSync(d, False);
        shmctl(shm.shmid, IPC_RMID, NULL);  // freed once both sides detach
      }
    }
  }

  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  size_t cap = 4096, n = 0;
  double* gaps = malloc(cap * sizeof *gaps);
  long samples = 0, blank = 0, outside = 0;
  const int trace = getenv("ROWTIMELINE_TRACE") != NULL;
  int lastLeft = -2, lastRight = -2;
  const double start = nowMs();
  double last = start;
  while (!stop) {
    const double t = nowMs();
    XImage* got = image;
    if (image) {
      XShmGetImage(d, root, image, 0, row, AllPlanes);
    } else {
      got = XGetImage(d, root, 0, row, width, 1, AllPlanes, ZPixmap);
      if (!got) return 2;
    }
    int left = -1, right = -1;
    for (int x = 0; x < width; x++) {
      const unsigned long p = XGetPixel(got, x, 0);
      if (near((p & visual->red_mask) >> rs, wr) && near((p & visual->green_mask) >> gs, wg) &&
          near((p & visual->blue_mask) >> bs, wb)) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (!image) XDestroyImage(got);
    if (samples == 0) {
      printf("sampling from %.1f\n", start);
      fflush(stdout);
    } else {
      if (n == cap) gaps = realloc(gaps, (cap *= 2) * sizeof *gaps);
      gaps[n++] = t - last;
    }
    last = t;
    samples++;
    if (trace && (left != lastLeft || right != lastRight)) {
      printf("at %.1f %d %d\n", t - start, left, right);
      fflush(stdout);
    }
    lastLeft = left, lastRight = right;
    if (left < 0) {
      blank++;
    } else if (left < from || right >= to) {
      if (outside++ < 20) printf("outside %.1f %d %d\n", t - start, left, right);
    }
    const double next = t + period - nowMs();
    if (next > 0) {
      struct timespec ts = {0, (long)(next * 1e6)};
      nanosleep(&ts, NULL);
    }
  }
  qsort(gaps, n, sizeof *gaps, compareDoubles);
  printf("samples %ld blank %ld outside %ld gap-median %.1f gap-max %.1f\n", samples, blank, outside,
         n ? gaps[n / 2] : 0.0, n ? gaps[n - 1] : 0.0);
  return outside > 0;
}
