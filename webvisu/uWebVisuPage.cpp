#include "webvisu/uWebVisuPage.h"

// The page lays itself out from /layout (its client number and place, the refresh settings and the shown
// elements, background first; each picture takes its own size), then polls /poll at the refresh interval,
// counted from the start of the poll before, a layout given up after the AJAX time-out. Each poll tells its
// place and the number up to which it has every picture it was offered, below each small one it still
// wants, so that one that failed is named again, and is answered with the small pictures it names inside.
// The large ones are fetched from /img/<index> one at a time beside the polls, so that none holds a poll
// or a small picture back, and a page takes at most two connections; one whose fetch failed is tried again
// a refresh interval later, and one refused is named again once a newer picture of it is stored. A poll or
// a picture is given up once none of its bytes has come for the AJAX time-out. Pictures are decoded aside
// and then put in place of the old one, so nothing flickers, and none over a newer one. A page told to
// start anew (another sheet shown, a server started again) lays itself out again. While the server does
// not answer, the paused sign shows.
const char* const WebVisuPage = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Orvelan</title>
<link rel="icon" type="image/png" href="/favicon.ico">
<style>
html, body { margin: 0; padding: 0; background: #ffffff; }
#sheet { position: relative; overflow: hidden; }
#sheet img { position: absolute; display: block; user-select: none; -webkit-user-drag: none; }
#paused { position: fixed; right: 10px; top: 10px; display: none; z-index: 2147483647; }
</style>
</head>
<body>
<div id="sheet"></div>
<img id="paused" src="/paused.png" width="50" height="50" alt="">
<script>
"use strict";
(function () {
  var sheet = document.getElementById("sheet");
  var paused = document.getElementById("paused");
  var client = 0, place = "", upto = 0, start = -1, refresh = 500, timeout = 4000;
  var shown = {}, serial = 0, laidOut = 0, fetching = false, lastLarge = -1;
  // By element: the number of the picture shown, of the newest small one named that it still
  // wants, and of the newest large one named that it is still to fetch.
  var have = {}, want = {}, large = {};

  function failed() {
    paused.style.display = "block";
    setTimeout(again, refresh);
  }

  function request(url, done) {
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, timeout);
    fetch(url, { cache: "no-store", signal: abort.signal })
      .then(function (reply) {
        if (!reply.ok) throw new Error("status " + reply.status);
        return reply.json();
      })
      .then(function (answer) {
        clearTimeout(timer);
        paused.style.display = "none";
        done(answer);
      })
      .catch(function () {
        clearTimeout(timer);
        failed();
      });
  }

  function again() {
    if (client) poll(); else request("/layout", layout);
  }

  function layout(answer) {
    client = answer.c;
    place = answer.p;
    upto = 0;
    have = {};
    want = {};
    large = {};
    lastLarge = -1;
    ++laidOut;
    start = answer.s;
    refresh = answer.r;
    timeout = answer.t;
    shown = {};
    sheet.textContent = "";
    answer.e.forEach(function (e, z) {
      var img = document.createElement("img");
      img.alt = "";
      img.id = "e" + e[0];
      img.style.left = e[1] + "px";
      img.style.top = e[2] + "px";
      img.style.zIndex = z;
      if (e[0] === 0) {
        sheet.style.width = e[3] + "px";
        sheet.style.height = e[4] + "px";
      }
      sheet.appendChild(img);
      shown[e[0]] = img;
    });
    poll();
  }

  function had() {
    var n = upto;
    for (var index in want) n = Math.min(n, want[index] - 1);
    return n;
  }

  // The answer's bytes as they came, done(parts, length), or done(null, status) when it failed
  // (status 0: no answer); given up only once none have come for the AJAX time-out, so that a
  // large answer loads as long as it keeps coming.
  function load(url, done) {
    var abort = new AbortController();
    var timer = 0, status = 0;
    function waiting() {
      clearTimeout(timer);
      timer = setTimeout(function () { abort.abort(); }, timeout);
    }
    waiting();
    fetch(url, { cache: "no-store", signal: abort.signal })
      .then(function (reply) {
        status = reply.status;
        if (!reply.ok) throw new Error("status " + reply.status);
        var reader = reply.body.getReader(), parts = [], length = 0;
        function more() {
          return reader.read().then(function (part) {
            if (part.done) return { parts: parts, length: length };
            parts.push(part.value);
            length += part.value.length;
            waiting();
            return more();
          });
        }
        return more();
      })
      .then(function (bytes) { clearTimeout(timer); done(bytes.parts, bytes.length); },
            function () { clearTimeout(timer); done(null, status); });
  }

  // A poll's answer: its JSON, a line end and the pictures inside, each one's length in "b"; the
  // answer with each named element's picture bytes (null: not inside), or null when it is not
  // one such.
  function readPoll(parts, length) {
    var bytes = new Uint8Array(length), at = 0;
    parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
    var end = bytes.indexOf(10), answer;
    if (end < 0) return null;
    try {
      answer = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
    } catch (e) {
      return null;
    }
    if (!answer || typeof answer !== "object") return null;
    if (!answer.k || answer.x || answer.s !== start) return answer;
    var d = answer.d, v = answer.v, b = answer.b;
    if (!Array.isArray(d) || !Array.isArray(v) || !Array.isArray(b) || v.length !== d.length ||
        b.length !== d.length || typeof answer.q !== "number") return null;
    answer.pictures = [];
    at = end + 1;
    for (var k = 0; k < b.length; ++k) {
      if (!Number.isInteger(b[k]) || b[k] < 0 || at + b[k] > length) return null;
      answer.pictures.push(b[k] ? bytes.subarray(at, at + b[k]) : null);
      at += b[k];
    }
    return at === length ? answer : null;
  }

  // Decodes the element's picture of the number aside and puts it in place of the one shown,
  // unless that is as new or the page was laid out anew meanwhile; a promise of that.
  function show(index, number, parts) {
    var era = laidOut;
    var url = URL.createObjectURL(new Blob(parts, { type: "image/png" }));
    var picture = new Image();
    picture.src = url;
    return picture.decode().then(function () {
      var old = shown[index];
      if (era !== laidOut || !old || number <= (have[index] || 0)) return;
      picture.alt = "";
      picture.id = old.id;
      picture.style.cssText = old.style.cssText;
      sheet.replaceChild(picture, old);
      shown[index] = picture;
      have[index] = number;
      if (want[index] <= number) delete want[index];
      if (large[index] <= number) delete large[index];
    }, function () {}).then(function () { URL.revokeObjectURL(url); });
  }

  // Fetches the large pictures still to fetch one after another, beside the polls, taking the
  // elements in turn, so that one that keeps changing does not keep the others waiting.
  function fetchLarge() {
    if (fetching) return;
    var due = [];
    for (var i in large) {
      if (large[i] > (have[i] || 0)) due.push(+i); else delete large[i];
    }
    if (!due.length) return;
    var index = due.find(function (i) { return i > lastLarge; });
    if (index === undefined) index = due[0];
    lastLarge = index;
    fetching = true;
    var era = laidOut, number = large[index];
    function next() {
      fetching = false;
      fetchLarge();
    }
    load("/img/" + index + "?c=" + client + "&p=" + place + "&n=" + (++serial), function (parts, status) {
      if (era !== laidOut) return next();
      if (parts) return show(index, number, parts).then(next);
      // Not offered at the page's place: a newer picture is named anew.
      if (status === 404) {
        if (large[index] <= number) delete large[index];
        return next();
      }
      setTimeout(next, refresh);
    });
  }

  function poll() {
    var begun = Date.now();
    load("/poll?c=" + client + "&p=" + place + "&w=" + had() + "&i=1", function (parts, length) {
      var answer = parts && readPoll(parts, length);
      if (!answer) return failed();
      paused.style.display = "none";
      if (!answer.k || answer.x || answer.s !== start) {
        request("/layout?c=" + client, layout);
        return;
      }
      upto = answer.q;
      var shows = [];
      answer.d.forEach(function (index, k) {
        var number = answer.v[k];
        if (!shown[index] || number <= (have[index] || 0)) return;
        if (answer.pictures[k]) {
          want[index] = Math.max(want[index] || 0, number);
          shows.push(show(index, number, [answer.pictures[k]]));
        } else {
          large[index] = Math.max(large[index] || 0, number);
        }
      });
      fetchLarge();
      Promise.all(shows).then(function () {
        setTimeout(poll, Math.max(0, refresh - (Date.now() - begun)));
      });
    });
  }

  request("/layout", layout);
})();
</script>
</body>
</html>
)html";
