// A static server for the browser build's tests: the files of one folder over HTTP on this
// machine, with the cross-origin isolation headers the player's threads need (unless told
// otherwise) and routes of the test's own. Players are served by `rinto-tool serve --isolate`.
//
//   node host/web/serve.mjs DIR [PORT]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Resolves with {server, base} once listening on 127.0.0.1:`port` (0: any free port). `routes`
// maps request paths to handlers(request, response) that answer instead of a file.
export async function serveFolder(folder, port = 0, isolated = true, routes = {}) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://local').pathname);
    if (Object.hasOwn(routes, name)) {
      routes[name](request, response);
      return;
    }
    const file = path.join(root, name);
    // Nothing outside the folder, and no listings.
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      // The player's downloads count only with their exact length.
      const headers = { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length };
      if (isolated) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const { base } = await serveFolder(folder, Number(port || 0));
  console.log(`serving ${folder} at ${base}`);
}
