/* A clocked device for the ALSA tests: an I/O plug-in whose position moves with real
   time as a sound card's does, one period at a time. It captures silence and drops
   what is played; a "file" PCM over it with an "infile" delivers that file at the pace
   of a microphone (ALSA's "null" device hands out any amount at once). */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  snd_pcm_ioplug_t io;
  struct timespec started;
  int running;
  snd_pcm_uframes_t last; /* frames passed at the last position asked */
} velaclock_t;

/* Frames passed since the start. */
static snd_pcm_uframes_t passed(const velaclock_t* c) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double s = (double)(now.tv_sec - c->started.tv_sec) + (double)(now.tv_nsec - c->started.tv_nsec) / 1e9;
  return (snd_pcm_uframes_t)(s * c->io.rate);
}

static int arm(velaclock_t* c, int on) {
  struct itimerspec t;
  memset(&t, 0, sizeof t);
  if (on) {
    const long ns = (long)((double)c->io.period_size * 1e9 / c->io.rate);
    t.it_value.tv_sec = t.it_interval.tv_sec = ns / 1000000000L;
    t.it_value.tv_nsec = t.it_interval.tv_nsec = ns % 1000000000L;
  }
  return timerfd_settime(c->io.poll_fd, 0, &t, NULL) < 0 ? -errno : 0;
}

static int vc_start(snd_pcm_ioplug_t* io) {
  velaclock_t* c = io->private_data;
  clock_gettime(CLOCK_MONOTONIC, &c->started);
  c->running = 1;
  c->last = 0;
  return arm(c, 1);
}

static int vc_stop(snd_pcm_ioplug_t* io) {
  velaclock_t* c = io->private_data;
  c->running = 0;
  return arm(c, 0);
}

/* The position in the buffer; an overrun when more than a buffer passed unseen. */
static snd_pcm_sframes_t vc_pointer(snd_pcm_ioplug_t* io) {
  velaclock_t* c = io->private_data;
  if (!c->running) return (snd_pcm_sframes_t)(c->last % io->buffer_size);
  const snd_pcm_uframes_t now = passed(c);
  if (now - c->last >= io->buffer_size) return -EPIPE;
  c->last = now;
  return (snd_pcm_sframes_t)(now % io->buffer_size);
}

static snd_pcm_sframes_t vc_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                     snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  if (io->stream == SND_PCM_STREAM_CAPTURE) snd_pcm_areas_silence(areas, offset, io->channels, size, io->format);
  return (snd_pcm_sframes_t)size;
}

/* Each tick of the period timer is a period ready. */
static int vc_poll_revents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents) {
  uint64_t ticks;
  *revents = 0;
  if (nfds < 1) return -EINVAL;
  if (pfd[0].revents & POLLIN) {
    if (read(io->poll_fd, &ticks, sizeof ticks) < 0 && errno != EAGAIN) return -errno;
    *revents = io->stream == SND_PCM_STREAM_CAPTURE ? POLLIN : POLLOUT;
  }
  return 0;
}

static int vc_close(snd_pcm_ioplug_t* io) {
  velaclock_t* c = io->private_data;
  close(io->poll_fd);
  free(c);
  return 0;
}

static const snd_pcm_ioplug_callback_t callbacks = {
    .start = vc_start,
    .stop = vc_stop,
    .pointer = vc_pointer,
    .transfer = vc_transfer,
    .close = vc_close,
    .poll_revents = vc_poll_revents,
};

SND_PCM_PLUGIN_DEFINE_FUNC(velaclock) {
  (void)root;
  (void)conf;
  velaclock_t* c = calloc(1, sizeof *c);
  if (!c) return -ENOMEM;
  c->io.version = SND_PCM_IOPLUG_VERSION;
  c->io.name = "Vela Clock";
  c->io.callback = &callbacks;
  c->io.private_data = c;
  c->io.poll_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  c->io.poll_events = POLLIN;
  if (c->io.poll_fd < 0) {
    free(c);
    return -errno;
  }
  int err = snd_pcm_ioplug_create(&c->io, name, stream, mode);
  if (err < 0) {
    close(c->io.poll_fd);
    free(c);
    return err;
  }
  static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE};
  if ((err = snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
      (err = snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0) {
    snd_pcm_ioplug_delete(&c->io);
    return err;
  }
  *pcmp = c->io.pcm;
  return 0;
}
SND_PCM_PLUGIN_SYMBOL(velaclock);
