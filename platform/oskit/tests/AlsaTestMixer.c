/* A mixer for the ALSA tests: a control plug-in with "Master Playback Volume" and
   "Capture Volume" (two channels, 0..100 each), kept in the text file its "levels"
   setting names, so the simple-mixer calls of the sound library run against it. */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* `ext` is the part ALSA works with; its private_data points back to the whole structure, which is
   how the callbacks reach `path`. */
typedef struct {
  snd_ctl_ext_t ext;
  char path[512];
} velamix_t;
/* The index is the element's key. The simple mixer derives from the endings which side an element
   has: "Master" for playback, "Capture" for capture. */
static const char* const names[2] = {"Master Playback Volume", "Capture Volume"};

/* A missing file, or one with fewer than four numbers, gives 100 throughout; numbers already
   parsed are discarded too. */
static void load(velamix_t* m, long v[4]) {
  v[0] = v[1] = v[2] = v[3] = 100;
  FILE* f = fopen(m->path, "r");
  if (!f) return;
  if (fscanf(f, "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]) != 4) v[0] = v[1] = v[2] = v[3] = 100;
  fclose(f);
}
/* Closed at once, so a test can read the new levels as soon as the call returns. */
static void save(velamix_t* m, const long v[4]) {
  FILE* f = fopen(m->path, "w");
  if (!f) return;
  fprintf(f, "%ld %ld %ld %ld\n", v[0], v[1], v[2], v[3]);
  fclose(f);
}
/* `ext` lies inside the block freed here and must not be touched afterwards. */
static void vm_close(snd_ctl_ext_t* ext) { free(ext->private_data); }
static int vm_count(snd_ctl_ext_t* ext) {
  (void)ext;
  return 2;
}
static int vm_list(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id) {
  (void)ext;
  snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
  snd_ctl_elem_id_set_name(id, names[offset]);
  return 0;
}
static snd_ctl_ext_key_t vm_find(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id) {
  (void)ext;
  const char* name = snd_ctl_elem_id_get_name(id);
  for (int i = 0; i < 2; ++i)
    if (strcmp(name, names[i]) == 0) return (snd_ctl_ext_key_t)i;
  return SND_CTL_EXT_KEY_NOT_FOUND;
}
static int vm_attr(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* acc, unsigned int* count) {
  (void)ext;
  (void)key;
  *type = SND_CTL_ELEM_TYPE_INTEGER;
  *acc = SND_CTL_EXT_ACCESS_READWRITE;
  *count = 2;
  return 0;
}
static int vm_info(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* min, long* max, long* step) {
  (void)ext;
  (void)key;
  *min = 0;
  *max = 100;
  *step = 0;
  return 0;
}
/* Loads the file at each call, so levels written from outside are seen. Key 1 takes v[2] and v[3]. */
static int vm_read(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
  long v[4];
  load(ext->private_data, v);
  value[0] = v[key * 2];
  value[1] = v[key * 2 + 1];
  return 0;
}
/* Loads first to keep the other element's pair: "40 40 100 100" with 25, 25 for key 1 becomes "40
   40 25 25". The 1 tells ALSA that the value changed. */
static int vm_write(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
  long v[4];
  load(ext->private_data, v);
  v[key * 2] = value[0];
  v[key * 2 + 1] = value[1];
  save(ext->private_data, v);
  return 1;
}
static void vm_subscribe(snd_ctl_ext_t* ext, int on) {
  (void)ext;
  (void)on;
}
/* No event is ever pending. */
static int vm_event(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* mask) {
  (void)ext;
  (void)id;
  (void)mask;
  return -EAGAIN;
}

static const snd_ctl_ext_callback_t callbacks = {
    .close = vm_close,
    .elem_count = vm_count,
    .elem_list = vm_list,
    .find_elem = vm_find,
    .get_attribute = vm_attr,
    .get_integer_info = vm_info,
    .read_integer = vm_read,
    .write_integer = vm_write,
    .subscribe_events = vm_subscribe,
    .read_event = vm_event,
};

SND_CTL_PLUGIN_DEFINE_FUNC(velamix) {
  (void)root;
  const char* path = NULL;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* n = snd_config_iterator_entry(i);
    const char* id;
    if (snd_config_get_id(n, &id) < 0) continue;
    if (strcmp(id, "levels") == 0) snd_config_get_string(n, &path);
  }
  velamix_t* m = calloc(1, sizeof *m);
  if (!m) return -ENOMEM;
  /* Copied because `path` points into the configuration tree. Without a "levels" setting,
     /dev/null yields no numbers, so each load gives 100. */
  snprintf(m->path, sizeof m->path, "%s", path ? path : "/dev/null");
  m->ext.version = SND_CTL_EXT_VERSION;
  m->ext.card_idx = 0;
  strcpy(m->ext.id, "velamix");
  strcpy(m->ext.driver, "velamix");
  strcpy(m->ext.name, "Vela Mixer");
  strcpy(m->ext.longname, "Vela Mixer");
  strcpy(m->ext.mixername, "Vela Mixer");
  m->ext.callback = &callbacks;
  m->ext.private_data = m;
  /* Until this succeeds the structure is freed here; afterwards vm_close frees it. */
  int err = snd_ctl_ext_create(&m->ext, name, mode);
  if (err < 0) {
    free(m);
    return err;
  }
  *handlep = m->ext.handle;
  return 0;
}
SND_CTL_PLUGIN_SYMBOL(velamix);
