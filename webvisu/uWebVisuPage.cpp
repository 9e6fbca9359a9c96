#include "webvisu/uWebVisuPage.h"

// The page lays itself out from /layout (its client number and place, the refresh settings and the shown
// elements, background first; each picture takes its own size), then polls /poll at the refresh interval,
// a layout or a poll given up after the AJAX time-out. Each poll tells its place and the number up to which
// it has every picture it was offered: the pictures of the last poll, but below each one it still wants, so
// that one that failed is named again. Every picture the poll names and the page does not have yet is
// fetched from /img/<index>, given up once none of its bytes has come for the AJAX time-out, decoded aside
// and then put in place of the old one, so nothing flickers. The page makes one request at a time, so its
// browser keeps it on one connection. A page told to start anew (another sheet shown, a server started
// again) lays itself out again. While the server does not answer, the paused sign shows.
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
  var shown = {}, serial = 0;
  // By element: the number of the picture shown, and of the newest one named that it still wants.
  var have = {}, want = {};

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
        paused.style.display = "block";
        setTimeout(again, refresh);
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

  // A picture's bytes, or null: given up only once none have come for the AJAX time-out, so that
  // a large picture loads as long as it keeps coming.
  function fetchPicture(url, done) {
    var abort = new AbortController();
    var timer = 0;
    function waiting() {
      clearTimeout(timer);
      timer = setTimeout(function () { abort.abort(); }, timeout);
    }
    waiting();
    fetch(url, { cache: "no-store", signal: abort.signal })
      .then(function (reply) {
        if (!reply.ok) throw new Error("status " + reply.status);
        var reader = reply.body.getReader(), parts = [];
        function more() {
          return reader.read().then(function (part) {
            if (part.done) return new Blob(parts, { type: "image/png" });
            parts.push(part.value);
            waiting();
            return more();
          });
        }
        return more();
      })
      .then(function (blob) { clearTimeout(timer); done(blob); },
            function () { clearTimeout(timer); done(null); });
  }

  // The pictures named, fetched and shown one after another, then `then`. One request at a time
  // keeps the page on its one kept-alive connection, which its polls keep busy: it needs no other
  // while peers hold the rest of the server's connections. One that fails is still wanted, so the
  // next poll names it again.
  function loadAll(named, then) {
    if (!named.length) { then(); return; }
    var index = named.shift(), old = shown[index], asked = want[index];
    fetchPicture("/img/" + index + "?c=" + client + "&p=" + place + "&n=" + (++serial), function (blob) {
      if (!blob) { loadAll(named, then); return; }
      var url = URL.createObjectURL(blob);
      var picture = new Image();
      picture.src = url;
      picture.decode().then(function () {
        picture.alt = "";
        picture.id = old.id;
        picture.style.cssText = old.style.cssText;
        sheet.replaceChild(picture, old);
        shown[index] = picture;
        have[index] = asked;
        if (want[index] <= asked) delete want[index];
      }, function () {}).then(function () {
        URL.revokeObjectURL(url);
        loadAll(named, then);
      });
    });
  }

  function poll() {
    var begun = Date.now();
    request("/poll?c=" + client + "&p=" + place + "&w=" + had(), function (answer) {
      if (!answer.k || answer.x || answer.s !== start) {
        request("/layout?c=" + client, layout);
        return;
      }
      upto = answer.q;
      var named = [];
      answer.d.forEach(function (index, k) {
        var number = answer.v[k];
        if (!shown[index] || number <= (have[index] || 0)) return;
        want[index] = Math.max(want[index] || 0, number);
        named.push(index);
      });
      loadAll(named, function () {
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
