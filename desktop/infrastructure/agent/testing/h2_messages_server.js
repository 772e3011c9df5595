// An HTTP/2-only TLS server for the provider client's tests. It answers every
// POST with the bytes of one file as a streamed reply and prints its port on
// its first line of output. Arguments: certificate, key, reply body file.
'use strict';
const fs = require('node:fs');
const http2 = require('node:http2');

const [certificate, key, replyFile] = process.argv.slice(2);
const server = http2.createSecureServer({
  cert: fs.readFileSync(certificate),
  key: fs.readFileSync(key),
  allowHTTP1: false,
});
server.on('stream', (stream, headers) => {
  stream.on('data', () => {});
  stream.on('end', () => {
    stream.respond({
      ':status': 200,
      'content-type': 'text/event-stream',
      'request-id': 'h2-request',
      'x-seen-key': headers['x-api-key'] === undefined ? 'none' : headers['x-api-key'],
    });
    stream.end(fs.readFileSync(replyFile));
  });
});
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
