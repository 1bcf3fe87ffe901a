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
  // nine times the pixels of ratio 1 for little a player sees: the page draws at most at 2. It
  // steps down by half a pixel while the frame rate stays under 50, and back up by half while it
  // stays near the best rate the page has seen (its screen's), never past 2 or the device's own
  // ratio, nor below 1. A step up that turns out slow is not tried again for a while, twice as
  // long each time, so that a scene at the edge does not swap sharpness every few seconds. Its
  // span is 2 s (Module.drawRatioWindow, in ms, for tests); a new span starts it afresh.
  $dezhbanDrawRatio: {
    cap: 2, value: 0, frames: 0, since: 0, last: 0, long: 0, longTime: 0, best: 0, raisedAt: -1, holdUntil: 0,
    hold: 0, span: 0,
    device: function () { return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1; },
    get: function () {
      if (!this.value) {
        this.value = Module['drawRatio'] = Math.min(this.device(), this.cap);
        this.watch();
      }
      return Math.min(this.value, this.device());
    },
    change: function (value, fps) {
      this.value = Module['drawRatio'] = value;  // read by the page's tests
      if (Module['drawRatioChanged']) Module['drawRatioChanged'](value, fps);
      window.dispatchEvent(new Event('resize'));  // SDL sizes its canvas anew
    },
    // One span of frames at `fps` ended at `now`.
    judge: function (fps, now, span) {
      // The best rate fades slowly, so that one lucky span does not set the bar for good.
      this.best = Math.max(fps, 0.97 * this.best);
      var top = Math.min(this.device(), this.cap);
      if (fps < 50 && this.value > 1) {
        if (this.raisedAt >= 0 && now - this.raisedAt <= 2 * span) {
          this.holdUntil = now + this.hold;
          this.hold = Math.min(2 * this.hold, 60 * span);
        }
        this.raisedAt = -1;
        this.change(Math.max(1, this.value - 0.5), fps);
      } else if (fps >= Math.max(50, 0.94 * this.best) && this.value < top && now >= this.holdUntil) {
        this.raisedAt = now;
        this.change(Math.min(top, this.value + 0.5), fps);
      } else if (this.value >= top && this.raisedAt >= 0 && now - this.raisedAt > 4 * span) {
        this.raisedAt = -1;  // the top held: a later slow spell starts the hold afresh
        this.hold = 4 * span;
      }
    },
    watch: function () {
      var self = this;
      function tick(now) {
        var span = Module['drawRatioWindow'] || 2000;
        if (span !== self.span) {
          self.span = span;
          self.since = 0;
          self.best = 0;
          self.raisedAt = -1;
          self.holdUntil = 0;
          self.hold = 4 * span;
        }
        // A hidden page gets no frames: its spans start afresh.
        if (document.hidden || !self.since) {
          self.since = now;
          self.frames = 0;
          self.long = 0;
          self.longTime = 0;
        } else if (now - self.last > 250) {
          self.long++;
          self.longTime += now - self.last;
        }
        self.last = now;
        self.frames++;
        if (now - self.since >= span) {
          var fps = self.frames * 1000 / (now - self.since);
          // One long frame among fast ones is a scene being made (or the page coming back),
          // not drawing: that span says nothing about the steady rate.
          var others = (self.frames - 1) * 1000 / Math.max(1, now - self.since - self.longTime);
          var made = self.long === 1 && self.frames > 3 && others >= 50;
          self.since = now;
          self.frames = 0;
          self.long = 0;
          self.longTime = 0;
          if (!made) self.judge(fps, now, span);
        }
        requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    },
  },
  emscripten_get_device_pixel_ratio__deps: ['$dezhbanDrawRatio'],
  emscripten_get_device_pixel_ratio: function () {
    return dezhbanDrawRatio.get();
  },
});
