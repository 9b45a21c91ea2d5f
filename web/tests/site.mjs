// What the page's test and the page's frame-rate benchmark share to run
// the built site in headless Chromium: their command line, finding
// Chromium, and serving the site on 127.0.0.1.
import { spawn, spawnSync } from 'node:child_process';

// Fills options from --name VALUE pairs (--kebab-case for camelCase keys);
// exits with the usage for a name it does not know or a missing value, and
// when --site is not given.
export function readOptions(options, usage, program) {
  for (let i = 2; i < process.argv.length; i += 2) {
    const key = process.argv[i].replace(/^--/, '').replace(/-(\w)/g, (_, c) => c.toUpperCase());
    if (!(key in options) || process.argv[i + 1] === undefined) {
      console.error(`usage: ${usage}`);
      process.exit(2);
    }
    options[key] = process.argv[i + 1];
  }
  if (!options.site) {
    console.error(`${program}: --site DIR is required`);
    process.exit(2);
  }
  return options;
}

// The Chromium given, or the first on PATH; '' when there is none.
export function findChromium(given) {
  if (given) return given;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return '';
}

// The site served on a free port of 127.0.0.1: the server's process and
// the address it took.
export function serve(site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [new URL('../tools/serve.mjs', import.meta.url).pathname, site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`server exited (${code})`)));
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(line);
      if (address) resolve({ server, url: address[0] });
      else reject(new Error(`server said: ${line}`));
    });
  });
}
