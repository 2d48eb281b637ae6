// A music video plays in the browser: the renderer's MP4 (H.264 and AAC)
// and WebM (VP9 and Opus), served from a local server, each play in
// Debian's Chromium with their picture size, their length, and sound the
// browser decodes.
//
//   node music_video_plays.js RENDERER DEMO_CLIP_MAKER WORK_DIR
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [renderer, clipMaker, work] = process.argv.slice(2);
let failures = 0;
const fail = (what) => { console.error('FAIL: ' + what); failures++; };

fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});
const clip = path.join(work, 'demo.wav');
execFileSync(clipMaker, [clip]);
// 150 frames of 30 ms: 4.5 s, at scale 2 (550 x 232).
const videos = {'demo.mp4': 'video/mp4', 'demo.webm': 'video/webm'};
for (const name of Object.keys(videos)) {
  execFileSync(renderer, ['--audio', clip, '--frames', '150', '--scale', '2', '--plugin-dir', path.join(work, 'cfg'),
                          '--video', path.join(work, name)], {stdio: ['ignore', 'ignore', 'inherit']});
}

const page = `<!doctype html><meta charset="utf-8"><body><script>
window.play = (src) => new Promise((resolve) => {
  const v = document.createElement('video');
  v.muted = true;
  v.onerror = () => resolve({error: v.error ? v.error.code : -1});
  v.ontimeupdate = () => {
    if (v.currentTime > 1.0) {
      v.pause();
      resolve({width: v.videoWidth, height: v.videoHeight, duration: v.duration,
               soundBytes: v.webkitAudioDecodedByteCount, pictures: v.webkitDecodedFrameCount});
    }
  };
  v.src = src;
  v.play().catch((e) => resolve({refused: String(e)}));
  document.body.appendChild(v);
});
</script>`;

// Serves the page and the two videos, with ranges as players ask for them.
const server = http.createServer((request, response) => {
  const name = request.url.slice(1);
  if (name === '') {
    response.writeHead(200, {'Content-Type': 'text/html'});
    response.end(page);
    return;
  }
  if (!(name in videos)) {
    response.writeHead(404);
    response.end();
    return;
  }
  const bytes = fs.readFileSync(path.join(work, name));
  const range = /bytes=(\d+)-(\d*)/.exec(request.headers.range || '');
  if (range) {
    const start = Number(range[1]);
    const end = range[2] ? Number(range[2]) : bytes.length - 1;
    response.writeHead(206, {'Content-Type': videos[name], 'Accept-Ranges': 'bytes',
                             'Content-Range': `bytes ${start}-${end}/${bytes.length}`});
    response.end(bytes.subarray(start, end + 1));
  } else {
    response.writeHead(200, {'Content-Type': videos[name], 'Accept-Ranges': 'bytes'});
    response.end(bytes);
  }
});

(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    // No sandbox (the tests may run as root); shared memory in /tmp, whatever the size of /dev/shm.
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const tab = await browser.newPage();
    await tab.goto(address);
    for (const name of Object.keys(videos)) {
      const got = await tab.evaluate((src) => window.play(src), address + name);
      console.log(name + ': ' + JSON.stringify(got));
      if (got.error !== undefined || got.refused !== undefined) {
        fail(`${name} does not play: ${JSON.stringify(got)}`);
        continue;
      }
      if (got.width !== 550 || got.height !== 232) fail(`${name} is ${got.width}x${got.height}, not 550x232`);
      if (Math.abs(got.duration - 4.5) > 0.05) fail(`${name} lasts ${got.duration} s, not 4.5`);
      if (!(got.soundBytes > 0)) fail(`${name}: the browser decoded no sound`);
      if (!(got.pictures > 10)) fail(`${name}: the browser decoded ${got.pictures} pictures`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures > 0) process.exit(1);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
