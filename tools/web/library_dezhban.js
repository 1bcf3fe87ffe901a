// The game's calls into its page, for the browser build.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these runtime helpers by name; depending on them keeps them in.
  dezhban_keep_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  dezhban_keep_runtime: function () {},

  // Writes the saved progress through to the browser's storage (the page's syncProgress).
  dezhban_sync_progress: function () {
    if (Module['syncProgress']) Module['syncProgress']();
  },

  // The first frame is on the screen: the page drops its loading screen and fetches the rest.
  dezhban_first_frame: function () {
    if (Module['firstFrame']) Module['firstFrame']();
  },

  // A text field of the game took the focus at page rectangle (x, y, w, h): the page lays its
  // own input element over it, so that a phone opens its keyboard (the page's editField).
  dezhban_edit_field: function (x, y, w, h, text, limit) {
    if (Module['editField']) Module['editField'](x, y, w, h, UTF8ToString(text), limit);
  },
  dezhban_end_edit: function () {
    if (Module['endEdit']) Module['endEdit']();
  },

  // How many canvas pixels SDL gives each page pixel. A phone's full ratio (3 on many) costs
  // nine times the pixels of ratio 1 for little a player sees: the page draws at most at 2, and
  // steps down by half a pixel while the frame rate stays under 50, never below 1.
  $dezhbanDrawRatio: {
    cap: 2, value: 0, frames: 0, since: 0, last: 0,
    device: function () { return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1; },
    get: function () {
      if (!this.value) {
        this.value = Math.min(this.device(), this.cap);
        this.watch();
      }
      return Math.min(this.value, this.device());
    },
    watch: function () {
      var self = this;
      function tick(now) {
        // A hidden page gets no frames, and a long frame is a scene being made, not drawing:
        // neither says anything about the steady rate.
        if (document.hidden || !self.since || now - self.last > 250) {
          self.since = now;
          self.frames = 0;
        }
        self.last = now;
        self.frames++;
        if (now - self.since >= 2000) {
          var fps = self.frames * 1000 / (now - self.since);
          self.since = now;
          self.frames = 0;
          if (fps < 50 && self.value > 1) {
            self.value = Math.max(1, self.value - 0.5);
            if (Module['drawRatioChanged']) Module['drawRatioChanged'](self.value, fps);
            window.dispatchEvent(new Event('resize'));  // SDL sizes its canvas anew
          }
        }
        if (self.value > 1) requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    },
  },
  emscripten_get_device_pixel_ratio__deps: ['$dezhbanDrawRatio'],
  emscripten_get_device_pixel_ratio: function () {
    return dezhbanDrawRatio.get();
  },
});
