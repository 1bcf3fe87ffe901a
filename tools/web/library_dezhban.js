// The game's calls into its page, for the browser build.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these runtime helpers by name; depending on them keeps them in.
  dezhban_keep_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  dezhban_keep_runtime: function () {},

  // Writes the saved progress through to the browser's storage (the page's syncProgress).
  dezhban_sync_progress: function () {
    if (Module['syncProgress']) Module['syncProgress']();
  },
});
